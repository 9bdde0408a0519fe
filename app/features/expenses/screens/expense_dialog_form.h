#pragma once

#include "core/utils/date_time.h"
#include "features/shared/screens/record_edit_form.h"
#include "models/expense.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tovira {

class ProviderContainer;

/// The add/edit expense dialog: category, amount, day, payment method and description, the
/// amount check, and the save through the expense state holder.
class ExpenseDialogForm : public tovira::RecordEditForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the expenses page.")
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QString category MEMBER _category NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount MEMBER _amount NOTIFY fieldsChanged)
    Q_PROPERTY(QString description MEMBER _description NOTIFY fieldsChanged)
    Q_PROPERTY(QString paymentMethod MEMBER _paymentMethod NOTIFY fieldsChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY fieldsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY stateChanged)

public:
    explicit ExpenseDialogForm(QObject *parent = nullptr);

    /// The fixed list, in the order offered.
    [[nodiscard]] static QStringList categories();
    /// The shortest text that reads back as the amount, with ".0" after a whole number.
    [[nodiscard]] static QString amountText(double amount);

    void start(std::optional<Expense> existing);

    [[nodiscard]] QString dateText() const;
    [[nodiscard]] const DateTime &date() const { return _date; }
    [[nodiscard]] QString amountError() const { return _amountError; }

    /// The expense the dialog describes, as it would be saved now.
    [[nodiscard]] Expense expense() const;

    /// Lets the user choose the day, from 1,095 days ago to today.
    Q_INVOKABLE void pickDate();

private:
    QCoro::Task<void> _pickDate();
    bool checkFields() override;
    QCoro::Task<void> submit(ProviderContainer &container) override;

    std::optional<Expense> _existing;
    QString _category, _amount, _description, _paymentMethod;
    DateTime _date;
    QString _amountError;
};

} // namespace tovira
