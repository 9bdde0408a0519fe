/*
 * Turns expense records into the values a list row shows. One table maps each role to a stored
 * field or a computed text. The static text helpers need no model instance, so the page's totals
 * and the dialog's date use them too.
 */
#include "features/expenses/providers/expense_list_model.h"

#include "core/utils/format_pkr.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString ExpenseListModel::money(double amount)
{
    return u"Rs. "_s + formatWholeNumber(amount);
}

QString ExpenseListModel::dateText(const DateTime &value)
{
    // The fixed locale keeps month names in English whatever the system language, for example "5
    // Mar 2024".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), u"d MMM yyyy"_s);
}

QString ExpenseListModel::subtitle(const Expense &expense)
{
    const QString description = expense.fields().description.value_or(QString());
    const QString date = dateText(expense.fields().expenseDate);
    // A missing and an empty description both give the date alone, without a trailing bullet.
    return description.isEmpty() ? date : date + u" • "_s + description;
}

const ListRoles<Expense> &ExpenseListModel::roles() const
{
    // Built on the first call and then shared by all instances, so the returned reference stays
    // valid.
    static const ListRoles<Expense> table { CategoryRole,
        {
            { IdRole, "id", &Expense::Fields::id },
            { CategoryRole, "category", &Expense::Fields::category },
            { AmountRole, "amount", &Expense::Fields::amount },
            { ExpenseDateRole, "expenseDate", &Expense::Fields::expenseDate },
            { DescriptionRole, "description", &Expense::Fields::description },
            { PaymentMethodRole, "paymentMethod", &Expense::Fields::paymentMethod },
            { RecordedByRole, "recordedBy", &Expense::Fields::recordedBy },
            { SubtitleRole, "subtitle", &ExpenseListModel::subtitle },
            { AmountTextRole, "amountText", [](const Expense::Fields &f) { return money(f.amount); } },
        } };
    return table;
}

} // namespace tovira
