#pragma once

#include "core/theme/date_picker_model.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <memory>
#include <optional>

namespace tovira {

/// One answer offered by a choice dialog: the text shown and the value answered.
struct DialogChoice
{
    QString label;
    QString value;
    /// An icon font ligature shown before the label; none when empty.
    QString icon = {};
};

/// Opens the shared dialogs (confirm, choice, date, date range, time) and lets C++ await
/// their answers. The dialog layer at the root shows the request in `current`; dismissing a
/// dialog answers "no" (false or nothing). Requests made while one is open wait their turn.
class DialogHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppServices.dialogs")
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    Q_PROPERTY(tovira::DatePickerModel *datePicker READ datePicker NOTIFY currentChanged)

public:
    /// The date pickers open on today by `clock` when given no day.
    explicit DialogHost(const Clock &clock, QObject *parent = nullptr);
    ~DialogHost() override;

    /// True for the confirm button, false for "Cancel" and for any other way of closing.
    QCoro::Task<bool> confirm(const QString &title, const QString &message, const QString &confirmLabel,
        const QString &cancelLabel = QStringLiteral("Cancel"), bool destructive = false);
    /// The value of the picked choice, or nothing when the dialog is dismissed.
    QCoro::Task<std::optional<QString>> choose(const QString &title, const QList<DialogChoice> &choices);
    /// A day within [first, last]; the initial day is moved into that span. Nothing when dismissed.
    QCoro::Task<std::optional<QDate>> pickDate(QDate first, QDate last, QDate initial);
    QCoro::Task<std::optional<DateRange>> pickDateRange(
        QDate first, QDate last, std::optional<DateRange> initial = std::nullopt);
    /// An hour and minute of the day (seconds are zero).
    QCoro::Task<std::optional<QTime>> pickTime(QTime initial);

    /// The open request: "id", "kind" (confirm, choice, date, dateRange, time) and its texts;
    /// empty when no dialog is open.
    [[nodiscard]] QVariantMap current() const;
    [[nodiscard]] DatePickerModel *datePicker() const;

    /// Answers the open dialog. Confirm takes no value, choice the picked value, time a map
    /// with "hour" and "minute"; the date pickers answer what their model holds.
    Q_INVOKABLE void accept(int id, const QVariant &value = {});
    Q_INVOKABLE void dismiss(int id);

Q_SIGNALS:
    void currentChanged();

private:
    struct Waiter
    {
        std::coroutine_handle<> handle;
        std::optional<QVariant> answer;
        bool done = false;
    };

    struct Request
    {
        int id = 0;
        QVariantMap spec;
        std::unique_ptr<DatePickerModel> picker;
        std::shared_ptr<Waiter> waiter;
    };

    struct AnswerAwaiter
    {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        std::optional<QVariant> await_resume() const { return waiter->answer; }
    };

    AnswerAwaiter _open(QVariantMap spec, std::unique_ptr<DatePickerModel> picker = {});
    void _finish(int id, std::optional<QVariant> answer);

    QList<std::shared_ptr<Request>> _requests;
    int _nextId = 1;
    const Clock *_clock;
};

} // namespace tovira
