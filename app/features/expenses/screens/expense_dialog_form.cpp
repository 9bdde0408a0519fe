/*
 * Holds an expense as editable text and turns it back into a record. start() fills the fields,
 * pickDate() changes the day asynchronously, checkFields() tests the amount, and submit() passes
 * the expense() result to the notifier. validAmount() serves both the check and the conversion, so
 * they agree on which texts are amounts.
 */
#include "features/expenses/screens/expense_dialog_form.h"

#include "core/theme/dialog_host.h"
#include "core/utils/clock.h"
#include "core/utils/column_limits.h"
#include "core/utils/trimmed_text.h"
#include "features/expenses/providers/expense_list_model.h"
#include "features/expenses/providers/expense_providers.h"
#include "platform/providers/container_bound.h"
#include "platform/providers/shell_service_providers.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// 1,095 days, the farthest back an expense may be dated.
constexpr qint64 pickerSpanSeconds = 94'608'000;

/// The amount text as a number greater than zero that the backend's money column holds; none
/// for anything else ("NaN", "inf" and 1e20 included).
std::optional<double> validAmount(const QString &text)
{
    const std::optional<double> amount = ColumnLimits::money(text);
    if (!amount || *amount <= 0)
        return std::nullopt;
    return amount;
}

} // namespace

ExpenseDialogForm::ExpenseDialogForm(QObject *parent)
    : RecordEditForm(u"Expense"_s, parent)
{
}

QStringList ExpenseDialogForm::categories()
{
    return { u"Rent"_s, u"Utilities"_s, u"Salaries"_s, u"Supplies"_s, u"Equipment"_s, u"Maintenance"_s,
        u"Marketing"_s, u"Other"_s };
}

QString ExpenseDialogForm::amountText(double amount)
{
    // Fixed notation: the shortest 'g' text writes a million as "1e+06".
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    // 250 becomes "250.0" and 99.5 stays as it is; infinity and NaN also lack a point but must not
    // gain a suffix.
    if (std::isfinite(amount) && !text.contains(u'.'))
        text += u".0"_s;
    return text;
}

void ExpenseDialogForm::start(std::optional<Expense> existing)
{
    _existing = std::move(existing);
    const Expense::Fields f = _existing ? _existing->fields() : Expense::Fields {};
    // A category outside the fixed list is shown as Rent, and saving then stores Rent.
    _category = categories().contains(f.category) ? f.category : u"Rent"_s;
    // A new expense starts with a blank amount rather than "0.0".
    _amount = _existing ? amountText(f.amount) : QString();
    _description = f.description.value_or(QString());
    _paymentMethod = f.paymentMethod.value_or(QString());
    _date = _existing ? f.expenseDate : clock().now();
    _amountError.clear();
    openFor(_existing.has_value());
}

QString ExpenseDialogForm::dateText() const
{
    return ExpenseListModel::dateText(_date);
}

Expense ExpenseDialogForm::expense() const
{
    const DateTime now = clock().now();
    // An edit keeps its id and creation time. An amount text that fails validAmount() becomes 0
    // here; checkFields() reports the same texts as errors.
    return Expense({ .id = _existing ? _existing->fields().id : newId(),
        .category = _category,
        .amount = validAmount(_amount).value_or(0),
        .expenseDate = _date,
        .description = trimmedTextOrNone(_description),
        .paymentMethod = trimmedTextOrNone(_paymentMethod),
        .createdAt = _existing ? _existing->fields().createdAt : now,
        .updatedAt = now });
}

void ExpenseDialogForm::pickDate()
{
    // The returned task is dropped: a QCoro coroutine starts at once and carries on without its
    // task object, so QML gets a plain call that does not wait.
    _pickDate();
}

QCoro::Task<void> ExpenseDialogForm::_pickDate()
{
    // The form can be destroyed while the picker is open, so members may be touched after the
    // await only once this pointer has been checked.
    QPointer<ExpenseDialogForm> self(this);
    // One clock reading sets both ends of the range: 94,608,000 s / 86,400 s per day = 1,095 days
    // back, up to today.
    const DateTime now = clock().now();
    auto picking
        = serviceIn(container(), dialogHostProvider)
              .pickDate(now.addSecs(-pickerSpanSeconds).localDate(), now.localDate(), _date.localDate());
    const std::optional<QDate> day = co_await std::move(picking);
    // No chosen day leaves the date as it was.
    if (!self || !day)
        co_return;
    // Local midnight makes localDate() return the very day picked.
    _date = DateTime::localMidnight(*day);
    Q_EMIT fieldsChanged();
}

bool ExpenseDialogForm::checkFields()
{
    _amountError.clear();
    if (!validAmount(_amount)) {
        // Zero, a negative amount and text that is no number get the message alone.
        const double amount = _amount.trimmed().toDouble();
        const QString reason = amount > 0 ? ColumnLimits::moneyRefusal(_amount) : QString();
        _amountError
            = reason.isEmpty() ? u"Enter a valid amount"_s : u"Enter a valid amount ("_s + reason + u')';
    }
    return _amountError.isEmpty();
}

QCoro::Task<void> ExpenseDialogForm::submit(ProviderContainer &container)
{
    return saveThrough(container.read(expenseFormProvider), &ExpenseNotifier::createExpense,
        &ExpenseNotifier::updateExpense, expense());
}

} // namespace tovira
