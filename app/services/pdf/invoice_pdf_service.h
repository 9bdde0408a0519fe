#pragma once

#include "core/utils/date_time.h"
#include "models/invoice.h"
#include "services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QString>

namespace tovira {

/// Builds the printed invoice: an A4 page for an office printer or an 80 mm receipt.
/// `now` is the moment of printing, stamped into the document.
class InvoicePdfService
{
public:
    [[nodiscard]] static QByteArray buildA4(
        const Invoice &invoice, const QString &clinicName, const DateTime &now);
    [[nodiscard]] static QByteArray buildThermalReceipt(
        const Invoice &invoice, const QString &clinicName, const DateTime &now);
    /// "<invoice number>.pdf", or "<invoice id>.pdf" while the backend has assigned no number.
    [[nodiscard]] static QString documentName(const Invoice &invoice);

    /// The dashed rule of the roll forms.
    [[nodiscard]] static pdf::NodePtr _dashedDivider();

private:
    [[nodiscard]] static QString _dateFormat(const DateTime &value);
};

} // namespace tovira
