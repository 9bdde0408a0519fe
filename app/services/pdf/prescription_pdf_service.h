#pragma once

#include "core/utils/date_time.h"
#include "models/patient.h"
#include "models/prescription.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovira {

/// Builds the printed prescription: an A4 page for an office printer or an 80 mm receipt.
/// `now` is the moment of printing, stamped into the document.
class PrescriptionPdfService
{
public:
    [[nodiscard]] static QByteArray buildA4(const QString &clinicName,
        const std::optional<QString> &doctorName, const Patient &patient, const Prescription &prescription,
        const DateTime &now);
    [[nodiscard]] static QByteArray buildThermalReceipt(const QString &clinicName,
        const std::optional<QString> &doctorName, const Patient &patient, const Prescription &prescription,
        const DateTime &now);
    /// "prescription-" + the patient's full name + ".pdf".
    [[nodiscard]] static QString documentName(const Patient &patient);

    /// "<age> yrs" and the gender joined by " / ", each when present; "-" without either.
    [[nodiscard]] static QString _ageGender(const Patient &patient);
    /// The duration followed by its unit, trimmed; empty without a duration.
    [[nodiscard]] static QString _durationText(const PrescriptionItem &item);
    /// The medicine's name, with " (<strength>)" when a strength was recorded.
    [[nodiscard]] static QString _medicineText(const PrescriptionItem &item);

private:
    [[nodiscard]] static QString _dateFormat(const DateTime &value);
};

} // namespace tovira
