#pragma once

#include "models/expense.h"
#include "platform/providers/record_list_model.h"

namespace tovira {

/// The clinic's expenses, newest expense date first.
class ExpenseListModel : public RecordListModelOf<Expense>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the expenses screen.")

public:
    enum Roles {
        IdRole = Qt::UserRole,
        CategoryRole,
        AmountRole,
        ExpenseDateRole,
        DescriptionRole,
        PaymentMethodRole,
        RecordedByRole,
        SubtitleRole,
        AmountTextRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] const ListRoles<Expense> &roles() const override;

    /// The page's own money form: "Rs. " and the amount rounded, with thousands separators.
    [[nodiscard]] static QString money(double amount);
    /// "d MMM yyyy" in local time.
    [[nodiscard]] static QString dateText(const DateTime &value);
    /// The date, then " • " and the description when there is one.
    [[nodiscard]] static QString subtitle(const Expense &expense);
};

} // namespace tovira
