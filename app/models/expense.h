#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of an Expense, in the order of the record's table.
struct ExpenseFields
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

    bool operator==(const ExpenseFields &) const = default;
};

/// One expense of the clinic.
class Expense : public SharedRecord<Expense, ExpenseFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h).
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::category, u"category", json_read::text),
        jsonField(&Fields::amount, u"amount", json_read::realOr(0.0)),
        jsonField(&Fields::expenseDate, u"expense_date", json_read::strictTime),
        jsonField(&Fields::description, u"description", json_read::optionalText),
        jsonField(&Fields::paymentMethod, u"payment_method", json_read::optionalText),
        jsonField(&Fields::recordedBy, u"recorded_by", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::Expense, Q_RELOCATABLE_TYPE);
