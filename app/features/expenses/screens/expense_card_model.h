#pragma once

#include "features/expenses/providers/expense_list_model.h"

namespace tovira {

/// The expenses page's rows: the expense list with each card's subtitle and amount text.
class ExpenseCardModel : public ExpenseListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the expenses page.")

public:
    enum CardRoles { SubtitleRole = RecordedByRole + 1, AmountTextRole };

    using ExpenseListModel::ExpenseListModel;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// The page's own money form: "Rs. " and the amount rounded, with thousands separators.
    [[nodiscard]] static QString money(double amount);
    /// "d MMM yyyy" in local time.
    [[nodiscard]] static QString dateText(const DateTime &value);
    /// The date, then " • " and the description when there is one.
    [[nodiscard]] static QString subtitle(const Expense &expense);
};

} // namespace tovira
