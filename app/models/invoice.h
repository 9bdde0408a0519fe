#pragma once

#include "core/utils/date_time.h"
#include "models/invoice_item.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QList>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_INVOICE_JSON(X)                                                                               \
    X(id, "id", text)                                                                                        \
    X(invoiceNumber, "invoice_number", optionalText)                                                         \
    X(patientId, "patient_id", text)                                                                         \
    X(visitId, "visit_id", optionalText)                                                                     \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)                                                                  \
    X(totalAmount, "total_amount", realOr(0.0))                                                              \
    X(status, "status", textOr(u"pending"_s))                                                                \
    X(notes, "notes", optionalText)                                                                          \
    X(diagnosis, "diagnosis", optionalText)

namespace tovira {

/// One invoice of a patient. Built in the program it carries its lines; read from a backend
/// row it has none (lines are separate rows).
class Invoice
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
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

        bool operator==(const Fields &) const = default;
    };

    Invoice() = default;
    explicit Invoice(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Invoice fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const std::optional<QString> &invoiceNumber() const { return _f->invoiceNumber; }
    [[nodiscard]] const QString &patientId() const { return _f->patientId; }
    [[nodiscard]] const QString &patientName() const { return _f->patientName; }
    [[nodiscard]] const std::optional<QString> &visitId() const { return _f->visitId; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }
    [[nodiscard]] double totalAmount() const { return _f->totalAmount; }
    [[nodiscard]] const QString &status() const { return _f->status; }
    [[nodiscard]] const std::optional<QString> &notes() const { return _f->notes; }
    [[nodiscard]] const std::optional<QString> &diagnosis() const { return _f->diagnosis; }
    [[nodiscard]] const QList<InvoiceItem> &items() const { return _f->items; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Invoice, Q_RELOCATABLE_TYPE);
