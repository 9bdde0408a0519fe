#pragma once

#include "features/appointments/screens/appointments_view.h"
#include "models/appointment.h"
#include "models/doctor.h"
#include "features/patients/providers/patient_picker.h"
#include "features/shared/screens/holder_state_form.h"
#include "models/patient.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tovira {

/// The schedule/edit dialog's state, made anew at each opening: the patient search, the
/// doctor, reason, notes, time and status, and the save through the appointment holder.
class AppointmentDialogForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString patientText READ patientText NOTIFY changed)
    /// The found patients, read a page at a time as the list scrolls.
    Q_PROPERTY(tovira::PatientListModel *results READ results CONSTANT)
    /// The selected patient's id, for its row's highlight; empty while none is selected.
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    /// "Selected: " and the name; empty while no patient is selected.
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    /// "Not specified" first, then the edited appointment's own doctor name when no active
    /// doctor has it (renamed or made inactive since), then the active doctors' full names.
    Q_PROPERTY(QStringList doctorChoices READ doctorChoices NOTIFY changed)
    Q_PROPERTY(int doctorIndex READ doctorIndex WRITE setDoctorIndex NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QStringList statusChoices READ statusChoices CONSTANT)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    /// The status's place among the choices; -1 for a status from another client.
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY changed)

public:
    explicit AppointmentDialogForm(QObject *parent = nullptr);
    ~AppointmentDialogForm() override;

    /// Prepares the state (awaiting the active doctors) and then emits ready.
    void open(std::optional<Appointment> existing);
    Q_INVOKABLE void openNew() { open(std::nullopt); }
    Q_INVOKABLE void openEdit(tovira::AppointmentsView *appointments, const QString &id);

    [[nodiscard]] bool editing() const { return _existing.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString patientText() const { return _patientText; }
    /// A change of the typed text (new appointments only): drops the selection and searches.
    Q_INVOKABLE void typePatient(const QString &text);
    Q_INVOKABLE void selectResult(int index);
    [[nodiscard]] PatientListModel *results() { return _picker.results(); }
    [[nodiscard]] bool searching() const { return _picker.searching(); }
    [[nodiscard]] QString selectedId() const { return _selected ? _selected->fields().id : QString(); }
    [[nodiscard]] QString selectedText() const;
    [[nodiscard]] QStringList doctorChoices() const;
    [[nodiscard]] int doctorIndex() const;
    void setDoctorIndex(int index);
    [[nodiscard]] QString reason() const { return _reason; }
    void setReason(const QString &reason);
    [[nodiscard]] QString notes() const { return _notes; }
    void setNotes(const QString &notes);
    [[nodiscard]] const DateTime &scheduledAt() const { return _scheduledAt; }
    [[nodiscard]] QString timeText() const { return appointmentFieldTime(_scheduledAt); }
    [[nodiscard]] QStringList statusChoices() const;
    [[nodiscard]] QString status() const { return _status; }
    void setStatus(const QString &status);
    [[nodiscard]] int statusIndex() const { return int(statusChoices().indexOf(_status)); }

    Q_INVOKABLE void pickDateTime();
    Q_INVOKABLE void save();
    /// The dialog was closed: later answers are dropped.
    Q_INVOKABLE void close();

    /// Runs the search of a text and waits for its end (the dialog runs it without waiting).
    QCoro::Task<void> handleSave();

Q_SIGNALS:
    void changed();
    void ready();
    /// Saved: the page closes the dialog and shows the message.
    void saved(const QString &message);

private:
    void bindContainer(ProviderContainer *container) override;
    QCoro::Task<void> _open(std::optional<Appointment> existing);
    QCoro::Task<void> _pickDateTime();
    [[nodiscard]] std::optional<QString> _doctorName() const;
    /// The place of the first active doctor among the choices.
    [[nodiscard]] int _firstDoctorIndex() const;

    std::optional<Appointment> _existing;
    std::optional<Patient> _selected;
    QString _patientText;
    QString _reason;
    QString _notes;
    DateTime _scheduledAt;
    QString _status = QStringLiteral("scheduled");
    PatientPicker _picker;
    std::optional<QString> _clinicId;
    QList<Doctor> _doctors;
    std::optional<QString> _doctorId;
    /// The edited appointment's doctor name that no active doctor has; kept unless another
    /// choice is made.
    std::optional<QString> _unlistedDoctor;
    bool _keepUnlistedDoctor = true;
    bool _shown = false;
};

} // namespace tovira
