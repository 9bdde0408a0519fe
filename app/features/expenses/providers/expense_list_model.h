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
        RecordedByRole
    };
    Q_ENUM(Roles)

    using RecordListModelOf::RecordListModelOf;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
};

} // namespace tovira
