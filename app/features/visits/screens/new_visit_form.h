#pragma once

#include "features/shared/screens/holder_state_form.h"
#include "models/doctor.h"
#include "models/patient.h"
#include "models/visit.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tovira {

/// The new-visit page's form: the ten texts, the doctor, the visit type and the follow-up
/// date; saving hands the visit to the creation state holder and, once it is saved, replaces
/// the page with the visit's prescription builder.
// The base is named with its namespace, so that the QML type registry links the two.
class NewVisitForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant patient READ patientValue WRITE setPatient NOTIFY patientChanged)
    Q_PROPERTY(QString title READ title NOTIFY patientChanged)
    Q_PROPERTY(QStringList doctorLabels READ doctorLabels NOTIFY doctorsChanged)
    Q_PROPERTY(int doctorIndex READ doctorIndex NOTIFY doctorsChanged)
    Q_PROPERTY(QStringList visitTypes READ visitTypes CONSTANT)
    Q_PROPERTY(QString visitType READ visitType WRITE setVisitType NOTIFY visitTypeChanged)
    /// The visit type's place in `visitTypes` (-1 for none).
    Q_PROPERTY(int visitTypeIndex READ visitTypeIndex NOTIFY visitTypeChanged)
    Q_PROPERTY(QString followUpText READ followUpText NOTIFY followUpChanged)

public:
    /// The names of the ten texts, as the visit's fields are called.
    static const QStringList textFields;

    explicit NewVisitForm(QObject *parent = nullptr);

    [[nodiscard]] QVariant patientValue() const;
    void setPatient(const QVariant &patient);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QStringList doctorLabels() const;
    [[nodiscard]] int doctorIndex() const;
    [[nodiscard]] static QStringList visitTypes();
    [[nodiscard]] QString visitType() const { return _visitType; }
    void setVisitType(const QString &type);
    [[nodiscard]] int visitTypeIndex() const { return visitTypes().indexOf(_visitType); }
    [[nodiscard]] QString followUpText() const;
    [[nodiscard]] std::optional<QDate> followUpDate() const { return _followUpDate; }
    [[nodiscard]] const std::optional<QString> &doctorId() const { return _doctorId; }

    Q_INVOKABLE void setText(const QString &field, const QString &text);
    [[nodiscard]] Q_INVOKABLE QString text(const QString &field) const;
    /// An entry of the doctor drop-down: 0 is "Not specified".
    Q_INVOKABLE void chooseDoctor(int index);
    /// Asks for a day from today to a year ahead, offering the day a week ahead.
    Q_INVOKABLE void pickFollowUpDate();
    /// Starts saving the visit; the page follows the creation state.
    Q_INVOKABLE void submit();

    /// The visit a save would store now.
    [[nodiscard]] Visit buildVisit() const;

Q_SIGNALS:
    void patientChanged();
    void doctorsChanged();
    void visitTypeChanged();
    void followUpChanged();

private:
    void bindContainer(ProviderContainer *container) override;
    QCoro::Task<void> _pickFollowUpDate();
    void _showSaved(const Visit &visit);

    std::optional<Patient> _patient;
    QHash<QString, QString> _texts;
    QList<Doctor> _doctors;
    std::optional<QString> _doctorId;
    QString _visitType;
    std::optional<QDate> _followUpDate;
    bool _hadSavedVisit = false;
};

} // namespace tovira
