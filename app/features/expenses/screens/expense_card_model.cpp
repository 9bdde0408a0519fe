/*
 * Extends the expense rows with a subtitle and an amount text. data() answers these two roles
 * itself and leaves the others to the base list, while roleNames() adds their names to the base's
 * map.
 */
#include "features/expenses/screens/expense_card_model.h"

#include "core/utils/format_pkr.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString ExpenseCardModel::money(double amount)
{
    return u"Rs. "_s + formatWholeNumber(amount);
}

QString ExpenseCardModel::dateText(const DateTime &value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), u"d MMM yyyy"_s);
}

QString ExpenseCardModel::subtitle(const Expense &expense)
{
    const QString description = expense.fields().description.value_or(QString());
    const QString date = dateText(expense.fields().expenseDate);
    // Paper bought on 5 March 2024 reads "5 Mar 2024 • Paper"; without a description only the date
    // remains.
    return description.isEmpty() ? date : date + u" • "_s + description;
}

QVariant ExpenseCardModel::data(const QModelIndex &index, int role) const
{
    if (role != SubtitleRole && role != AmountTextRole)
        return ExpenseListModel::data(index, role);
    const Expense *expense = recordAt(index);
    // An index with no record behind it yields an invalid QVariant.
    if (!expense)
        return {};
    // Only two roles get this far, so whatever is not the subtitle is the amount text.
    return role == SubtitleRole ? subtitle(*expense) : money(expense->fields().amount);
}

QHash<int, QByteArray> ExpenseCardModel::roleNames() const
{
    QHash<int, QByteArray> names = ExpenseListModel::roleNames();
    names.insert(SubtitleRole, "subtitle");
    names.insert(AmountTextRole, "amountText");
    return names;
}

} // namespace tovira
