#include "features/expenses/providers/expense_list_model.h"

#include "features/patients/providers/patient_list_models.h"

namespace tovira {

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
    default:
        return {};
    }
}

QHash<int, QByteArray> ExpenseListModel::roleNames() const
{
    return { { IdRole, "id" }, { CategoryRole, "category" }, { AmountRole, "amount" },
        { ExpenseDateRole, "expenseDate" }, { DescriptionRole, "description" },
        { PaymentMethodRole, "paymentMethod" }, { RecordedByRole, "recordedBy" } };
}

} // namespace tovira
