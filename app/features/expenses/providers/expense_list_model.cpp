#include "features/expenses/providers/expense_list_model.h"

#include "core/utils/format_pkr.h"
#include "features/patients/providers/patient_list_models.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString ExpenseListModel::money(double amount)
{
    return u"Rs. "_s + formatWholeNumber(amount);
}

QString ExpenseListModel::dateText(const DateTime &value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), u"d MMM yyyy"_s);
}

QString ExpenseListModel::subtitle(const Expense &expense)
{
    const QString description = expense.fields().description.value_or(QString());
    const QString date = dateText(expense.fields().expenseDate);
    return description.isEmpty() ? date : date + u" • "_s + description;
}

QVariant ExpenseListModel::data(const QModelIndex &index, int role) const
{
    const Expense *expense = recordAt(index);
    if (!expense)
        return {};
    const Expense::Fields &f = expense->fields();
    switch (role) {
    case IdRole:
        return f.id;
    case Qt::DisplayRole:
    case CategoryRole:
        return f.category;
    case AmountRole:
        return f.amount;
    case ExpenseDateRole:
        return f.expenseDate.toQDateTime();
    case DescriptionRole:
        return textOrEmpty(f.description);
    case PaymentMethodRole:
        return textOrEmpty(f.paymentMethod);
    case RecordedByRole:
        return textOrEmpty(f.recordedBy);
    case SubtitleRole:
        return subtitle(*expense);
    case AmountTextRole:
        return money(f.amount);
    default:
        return {};
    }
}

QHash<int, QByteArray> ExpenseListModel::roleNames() const
{
    return { { IdRole, "id" }, { CategoryRole, "category" }, { AmountRole, "amount" },
        { ExpenseDateRole, "expenseDate" }, { DescriptionRole, "description" },
        { PaymentMethodRole, "paymentMethod" }, { RecordedByRole, "recordedBy" },
        { SubtitleRole, "subtitle" }, { AmountTextRole, "amountText" } };
}

} // namespace tovira
