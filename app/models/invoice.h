#pragma once

#include "core/utils/date_time.h"
#include "models/invoice_item.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QList>
#include <QString>

#include <optional>

namespace tovira {

/// Every field of an Invoice, in the order of the record's table.
struct InvoiceFields
{
    QString id {};
    /// Absent until the backend has assigned a number.
    std::optional<QString> invoiceNumber {};
    QString patientId {};
    /// Not in backend rows; filled from the local patients table for display.
    QString patientName {};
    std::optional<QString> visitId {};
    /// The issue time.
    DateTime createdAt {};
    DateTime updatedAt {};
    /// Rupees.
    double totalAmount = 0.0;
    /// "pending", "paid", "cancelled" or "refunded"; not restricted.
    QString status = QStringLiteral("pending");
    std::optional<QString> notes {};
    std::optional<QString> diagnosis {};
    QList<InvoiceItem> items {};

    bool operator==(const InvoiceFields &) const = default;
};

/// One invoice of a patient. Built in the program it carries its lines; read from a backend
/// row it has none (lines are separate rows).
class Invoice : public SharedRecord<Invoice, InvoiceFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::invoiceNumber, u"invoice_number", json_read::optionalText),
        jsonField(&Fields::patientId, u"patient_id", json_read::text),
        jsonField(&Fields::visitId, u"visit_id", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
        jsonField(&Fields::totalAmount, u"total_amount", json_read::realOr(0.0)),
        jsonField(&Fields::status, u"status", json_read::textOr(u"pending")),
        jsonField(&Fields::notes, u"notes", json_read::optionalText),
        jsonField(&Fields::diagnosis, u"diagnosis", json_read::optionalText),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Invoice, Q_RELOCATABLE_TYPE);
