#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_INVOICE_ITEM_JSON(X)                                                                          \
    X(id, "id", text)                                                                                        \
    X(invoiceId, "invoice_id", text)                                                                         \
    X(itemName, "item_name", textOr(u"Unknown Item"_s))                                                      \
    X(quantity, "quantity", wholeOr(1))                                                                      \
    X(unitPrice, "unit_price", realOr(0.0))                                                                  \
    X(category, "category", optionalText)                                                                    \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(lineSeq, "line_seq", optionalWhole)

namespace tovira {

/// One line of an invoice.
class InvoiceItem
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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

        bool operator==(const Fields &) const = default;
    };

    InvoiceItem() = default;
    explicit InvoiceItem(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static InvoiceItem fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &invoiceId() const { return _f->invoiceId; }
    [[nodiscard]] const QString &itemName() const { return _f->itemName; }
    [[nodiscard]] qint64 quantity() const { return _f->quantity; }
    [[nodiscard]] double unitPrice() const { return _f->unitPrice; }
    [[nodiscard]] const std::optional<QString> &category() const { return _f->category; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }

    /// Lines compare as part of their invoice.
    bool operator==(const InvoiceItem &) const = default;

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::InvoiceItem, Q_RELOCATABLE_TYPE);
