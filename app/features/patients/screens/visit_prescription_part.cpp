/*
 * Narrows the prescriptions of a whole patient down to those of one visit. A new container,
 * patient id or visit id leads to _bind, which drops the old subscription and listens anew once
 * all three are present. Each outcome then passes through _show, the one place that sets _shown
 * and signals a change; the lines and the prescription are derived from it on reading.
 */
#include "features/patients/screens/visit_prescription_part.h"

#include "features/visits/providers/prescription_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

VisitPrescriptionPart::VisitPrescriptionPart(QObject *parent)
    : ContainerBound(parent)
{
}

void VisitPrescriptionPart::bindContainer(ProviderContainer * /*container*/)
{
    _bind();
    Q_EMIT inputsChanged();
}

void VisitPrescriptionPart::setPatientId(const QString &patientId)
{
    _setInput(_patientId, patientId);
}

void VisitPrescriptionPart::setVisitId(const QString &visitId)
{
    _setInput(_visitId, visitId);
}

void VisitPrescriptionPart::_setInput(QString &field, const QString &value)
{
    // Setting the same id again must not rebind, as that would blank the card and subscribe once
    // more.
    if (value == field)
        return;
    field = value;
    _bind();
    Q_EMIT inputsChanged();
}

void VisitPrescriptionPart::_bind()
{
    // The old subscription ends first, so that it cannot deliver a value for the former ids.
    // Clearing comes before the check for missing ids, so that a card that loses an id does not
    // keep its old lines.
    _subscription.close();
    _show(std::nullopt);
    if (!container() || _patientId.isEmpty() || _visitId.isEmpty())
        return;
    _subscription = container()->listen(
        patientVisitPrescriptionsProvider(_patientId),
        [this](const AsyncValue<PatientVisitPrescriptions> &value) {
            // An error hides the prescription even if the value still carries data, and so does a
            // visit listed as ambiguous.
            if (!value.hasValue() || value.hasError() || value.value().ambiguousVisits.contains(_visitId)) {
                _show(std::nullopt);
                return;
            }
            const auto found = value.value().byVisit.constFind(_visitId);
            _show(found == value.value().byVisit.cend() ? std::nullopt : std::optional(*found));
        },
        true);
}

void VisitPrescriptionPart::_show(std::optional<Prescription> prescription)
{
    // A prescription without items becomes "none" before the comparison. So hasLines() needs to
    // test only for a value, and going from none to an empty prescription signals nothing.
    if (prescription && prescription->fields().items.isEmpty())
        prescription.reset();
    // Every card hears each change of the patient's prescriptions; only its own is shown anew.
    if (prescription == _shown)
        return;
    _shown = std::move(prescription);
    Q_EMIT prescriptionChanged();
}

QStringList VisitPrescriptionPart::lines() const
{
    QStringList texts;
    if (_shown) {
        for (const PrescriptionItem &item : _shown->fields().items)
            texts.append(lineText(item));
    }
    return texts;
}

QVariant VisitPrescriptionPart::prescription() const
{
    return _shown ? QVariant::fromValue(*_shown) : QVariant();
}

QString VisitPrescriptionPart::lineText(const PrescriptionItem &item)
{
    QStringList details;
    // "500 mg", no frequency and "5 days" give "• Name (500 mg · 5 days)"; with all three missing
    // or empty the brackets are left out too.
    for (const std::optional<QString> &part : { item->dosage, item->frequency, item->duration }) {
        if (part && !part->isEmpty())
            details.append(*part);
    }
    QString text = u"• "_s + item->medicineNameSnapshot;
    if (!details.isEmpty())
        text += u" ("_s + details.join(u" · "_s) + u')';
    return text;
}

} // namespace tovira
