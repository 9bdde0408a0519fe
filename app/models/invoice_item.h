#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of an InvoiceItem, in the order of the record's table.
struct InvoiceItemFields
{
    QString id {};
    QString invoiceId {};
    QString itemName = QStringLiteral("Unknown Item");
    qint64 quantity = 1;
    double unitPrice = 0.0;
    std::optional<QString> category {};
    DateTime createdAt {};
    /// The server's count at the line's insert: lines of one insert share their time, and
    /// this gives the order they were entered in. None until the line is stored there.
    std::optional<qint64> lineSeq {};

    bool operator==(const InvoiceItemFields &) const = default;
};

/// One line of an invoice.
class InvoiceItem : public SharedRecord<InvoiceItem, InvoiceItemFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::invoiceId, u"invoice_id", json_read::text),
        jsonField(&Fields::itemName, u"item_name", json_read::textOr(u"Unknown Item")),
        jsonField(&Fields::quantity, u"quantity", json_read::wholeOr(1)),
        jsonField(&Fields::unitPrice, u"unit_price", json_read::realOr(0.0)),
        jsonField(&Fields::category, u"category", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::lineSeq, u"line_seq", json_read::optionalWhole),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::InvoiceItem, Q_RELOCATABLE_TYPE);
