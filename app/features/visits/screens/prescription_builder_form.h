#pragma once

#include "features/medicines/providers/medicine_list_model.h"
#include "features/shared/screens/holder_state_form.h"
#include "models/doctor.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/visit.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tovira {

/// The prescription builder's form: the medicine search, the line being written, the lines
/// added, the prescribing doctor and the general instructions; saving hands the prescription
/// to the creation state holder, after which the page offers printing and dispensing.
// The base is named with its namespace, so that the QML type registry links the two.
class PrescriptionBuilderForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant patient READ patientValue WRITE setPatient NOTIFY inputsChanged)
    Q_PROPERTY(QVariant visit READ visitValue WRITE setVisit NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    /// The texts of the fields by name: search, strength, dosage, frequency, duration,
    /// durationUnit, route, instructions, generalInstructions.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString generalInstructions READ generalInstructions NOTIFY textsChanged)
    Q_PROPERTY(QStringList durationUnits READ durationUnitNames CONSTANT)
    /// The duration unit's place in `durationUnits` (days when it has none).
    Q_PROPERTY(int durationUnitIndex READ durationUnitIndex NOTIFY textsChanged)
    // Typed by the list base, whose loading and failure QML reads.
    Q_PROPERTY(tovira::RecordListModel *results READ resultsList CONSTANT)
    Q_PROPERTY(QString customEntryTitle READ customEntryTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool customEntryChosen READ customEntryChosen NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedMedicineId READ selectedMedicineId NOTIFY selectionChanged)
    Q_PROPERTY(bool choosing READ choosing NOTIFY selectionChanged)
    Q_PROPERTY(bool choosingCustom READ choosingCustom NOTIFY selectionChanged)
    Q_PROPERTY(QString choiceText READ choiceText NOTIFY selectionChanged)
    /// The lines as shown: maps of "title" and "subtitle".
    Q_PROPERTY(QVariantList lines READ lineEntries NOTIFY linesChanged)
    Q_PROPERTY(QString linesHeading READ linesHeading NOTIFY linesChanged)
    Q_PROPERTY(QStringList doctorLabels READ doctorLabels NOTIFY doctorsChanged)
    Q_PROPERTY(int doctorIndex READ doctorIndex NOTIFY doctorsChanged)
    /// The saved prescription (a Prescription), undefined until saved.
    Q_PROPERTY(QVariant savedPrescription READ savedPrescription NOTIFY stateChanged)

public:
    static const QStringList durationUnits;

    explicit PrescriptionBuilderForm(QObject *parent = nullptr);

    [[nodiscard]] QVariant patientValue() const;
    void setPatient(const QVariant &patient);
    [[nodiscard]] QVariant visitValue() const;
    void setVisit(const QVariant &visit);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString generalInstructions() const { return _text(QStringLiteral("generalInstructions")); }
    [[nodiscard]] static QStringList durationUnitNames() { return durationUnits; }
    [[nodiscard]] int durationUnitIndex() const
    {
        return qMax(0, durationUnits.indexOf(_text(QStringLiteral("durationUnit"))));
    }
    [[nodiscard]] MedicineListModel *results() { return &_results; }
    [[nodiscard]] RecordListModel *resultsList() { return &_results; }
    [[nodiscard]] QString customEntryTitle() const;
    [[nodiscard]] bool customEntryChosen() const;
    [[nodiscard]] QString selectedMedicineId() const
    {
        return _selected ? _selected->fields().id : QString();
    }
    [[nodiscard]] bool choosing() const { return _selected || _customName; }
    [[nodiscard]] bool choosingCustom() const { return !_selected && _customName; }
    [[nodiscard]] QString choiceText() const;
    [[nodiscard]] const QList<PrescriptionItem> &items() const { return _items; }
    [[nodiscard]] QVariantList lineEntries() const;
    [[nodiscard]] QString linesHeading() const;
    [[nodiscard]] QStringList doctorLabels() const;
    [[nodiscard]] int doctorIndex() const;
    [[nodiscard]] QVariant savedPrescription() const;
    [[nodiscard]] const QString &prescriptionId() const { return _prescriptionId; }

    Q_INVOKABLE void setText(const QString &field, const QString &text);
    /// Picks the medicine of a result row; the custom name is cleared.
    Q_INVOKABLE void selectMedicine(int row);
    /// Takes the trimmed search text as a custom medicine; the selected medicine is cleared.
    Q_INVOKABLE void chooseCustom();
    Q_INVOKABLE void addSelectedMedicine();
    Q_INVOKABLE void removeItem(int index);
    Q_INVOKABLE void chooseDoctor(int index);
    /// Starts saving; with no lines it only says so.
    Q_INVOKABLE void save();
    /// Asks for the paper form and prints the saved prescription.
    Q_INVOKABLE void printSaved();
    /// Leaves the page: back to the page before it, or to the patient's profile when the
    /// builder is the only page (it replaced the new-visit page).
    Q_INVOKABLE void leave();

    /// The prescription a save would store now.
    [[nodiscard]] Prescription buildPrescription() const;
    QCoro::Task<void> printPrescription(Prescription prescription);

Q_SIGNALS:
    void inputsChanged();
    void textsChanged();
    void selectionChanged();
    void linesChanged();
    void doctorsChanged();
    /// A save has just succeeded: the page shows the saved dialog.
    void saved();

private:
    void bindContainer(ProviderContainer *container) override;
    void _search();
    [[nodiscard]] QString _text(const QString &field) const { return _texts.value(field).toString(); }

    std::optional<Patient> _patient;
    std::optional<Visit> _visit;
    const QString _prescriptionId;
    QVariantMap _texts;
    MedicineListModel _results;
    std::optional<Medicine> _selected;
    std::optional<QString> _customName;
    QList<PrescriptionItem> _items;
    QList<Doctor> _doctors;
    std::optional<QString> _doctorId;
    std::optional<Prescription> _saved;
};

} // namespace tovira
