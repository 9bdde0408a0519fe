#pragma once

#include "features/expenses/providers/expense_list_model.h"
#include "features/expenses/screens/expense_dialog_form.h"
#include "features/shared/screens/record_page_view.h"

#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The expenses page: the live list with this month's and the overall sums and the add/edit
/// dialog's form.
// The base in full: the QML type registrar finds a base only by its qualified name.
class ExpensesView : public tovira::EditableRecordPageView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::ExpenseListModel *expenses READ expenses CONSTANT)
    Q_PROPERTY(tovira::ExpenseDialogForm *dialog READ dialog CONSTANT)
    Q_PROPERTY(QString thisMonthText READ thisMonthText NOTIFY totalsChanged)
    Q_PROPERTY(QString allTimeText READ allTimeText NOTIFY totalsChanged)
    Q_PROPERTY(QString entriesText READ entriesText NOTIFY totalsChanged)

public:
    explicit ExpensesView(QObject *parent = nullptr);

    [[nodiscard]] ExpenseListModel *expenses() { return &_expenses; }
    [[nodiscard]] ExpenseDialogForm *dialog() { return &_dialog; }
    /// Sum over the expenses dated in the current local calendar month, against the clock now.
    [[nodiscard]] double thisMonth() const;
    [[nodiscard]] double allTime() const;
    [[nodiscard]] QString thisMonthText() const { return ExpenseListModel::money(thisMonth()); }
    [[nodiscard]] QString allTimeText() const { return ExpenseListModel::money(allTime()); }
    [[nodiscard]] int entries() const { return _expenses.rowCount(); }
    [[nodiscard]] QString entriesText() const { return QString::number(entries()); }

private:
    ExpenseListModel _expenses;
    ExpenseDialogForm _dialog;
};

} // namespace tovira
