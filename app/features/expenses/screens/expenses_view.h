#pragma once

#include "features/expenses/providers/expense_list_model.h"
#include "features/expenses/screens/expense_dialog_form.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

class ProviderContainer;

/// The expenses page: the live list with this month's and the overall sums, the refresh, the
/// back action and the add/edit dialog's form.
class ExpensesView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::ExpenseListModel *expenses READ expenses CONSTANT)
    Q_PROPERTY(tovira::ExpenseDialogForm *dialog READ dialog CONSTANT)
    Q_PROPERTY(QString thisMonthText READ thisMonthText NOTIFY totalsChanged)
    Q_PROPERTY(QString allTimeText READ allTimeText NOTIFY totalsChanged)
    Q_PROPERTY(int entries READ entries NOTIFY totalsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    /// "Failed to load expenses: <why>" while the list cannot be read; else empty.
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)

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
    [[nodiscard]] bool loading() const;
    [[nodiscard]] QString failureText() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openEdit(int row);

Q_SIGNALS:
    void totalsChanged();
    void statusChanged();
    void dialogRequested();

private:
    QPointer<ProviderContainer> _container;
    ExpenseListModel _expenses;
    ExpenseDialogForm _dialog;
};

} // namespace tovira
