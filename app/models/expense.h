#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h).
#define TOVIRA_EXPENSE_JSON(X)                                                                               \
    X(id, "id", text)                                                                                        \
    X(category, "category", text)                                                                            \
    X(amount, "amount", realOr(0.0))                                                                         \
    X(expenseDate, "expense_date", strictTime)                                                               \
    X(description, "description", optionalText)                                                              \
    X(paymentMethod, "payment_method", optionalText)                                                         \
    X(recordedBy, "recorded_by", optionalText)                                                               \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

namespace tovira {

/// One expense of the clinic.
class Expense
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
    {
        QString id {};
        QString category {};
        /// Rupees.
        double amount = 0.0;
        DateTime expenseDate {};
        std::optional<QString> description {};
        std::optional<QString> paymentMethod {};
        std::optional<QString> recordedBy {};
        DateTime createdAt {};
        DateTime updatedAt {};

        bool operator==(const Fields &) const = default;
    };

    Expense() = default;
    explicit Expense(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Expense fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &category() const { return _f->category; }
    [[nodiscard]] double amount() const { return _f->amount; }
    [[nodiscard]] const DateTime &expenseDate() const { return _f->expenseDate; }
    [[nodiscard]] const std::optional<QString> &description() const { return _f->description; }
    [[nodiscard]] const std::optional<QString> &paymentMethod() const { return _f->paymentMethod; }
    [[nodiscard]] const std::optional<QString> &recordedBy() const { return _f->recordedBy; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Expense, Q_RELOCATABLE_TYPE);
