#include "core/theme/dialog_host.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariantList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Resumes from the event loop, never from inside the QML handler that answered: the awaiting
// code may replace the page that holds the dialog.
void resumeLater(const std::shared_ptr<void> &keepAlive, std::coroutine_handle<> handle)
{
    if (!handle)
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [keepAlive, handle] { handle.resume(); });
}

} // namespace

DialogHost::DialogHost(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(&clock)
{
}

DialogHost::~DialogHost()
{
    // Whoever still waits is told "dismissed" rather than left suspended for ever.
    const auto requests = std::exchange(_requests, {});
    for (const auto &request : requests) {
        request->waiter->done = true;
        resumeLater(request->waiter, request->waiter->handle);
    }
}

DialogHost::AnswerAwaiter DialogHost::_open(QVariantMap spec, std::unique_ptr<DatePickerModel> picker)
{
    auto request = std::make_shared<Request>();
    request->id = _nextId++;
    spec.insert(u"id"_s, request->id);
    request->spec = std::move(spec);
    request->picker = std::move(picker);
    request->waiter = std::make_shared<Waiter>();
    _requests.append(request);
    if (_requests.size() == 1)
        Q_EMIT currentChanged();
    return AnswerAwaiter { request->waiter };
}

void DialogHost::_finish(int id, std::optional<QVariant> answer)
{
    if (_requests.isEmpty() || _requests.first()->id != id)
        return;
    const std::shared_ptr<Request> request = _requests.takeFirst();
    request->waiter->answer = std::move(answer);
    request->waiter->done = true;
    Q_EMIT currentChanged();
    resumeLater(request, request->waiter->handle);
}

QVariantMap DialogHost::current() const
{
    return _requests.isEmpty() ? QVariantMap() : _requests.first()->spec;
}

DatePickerModel *DialogHost::datePicker() const
{
    return _requests.isEmpty() ? nullptr : _requests.first()->picker.get();
}

void DialogHost::accept(int id, const QVariant &value)
{
    if (_requests.isEmpty() || _requests.first()->id != id)
        return;
    const Request &request = *_requests.first();
    const QString kind = request.spec.value(u"kind"_s).toString();
    if (kind == u"confirm"_s) {
        _finish(id, QVariant(true));
    } else if (kind == u"choice"_s) {
        _finish(id, value.toString());
    } else if (kind == u"date"_s) {
        _finish(id, QVariant(request.picker->selectedDate()));
    } else if (kind == u"dateRange"_s) {
        const auto range = request.picker->selectedRange();
        if (!range)
            return;
        _finish(id, QVariant(QVariantList { range->start, range->end }));
    } else if (kind == u"time"_s) {
        const QVariantMap map = value.toMap();
        const QTime time(map.value(u"hour"_s).toInt(), map.value(u"minute"_s).toInt());
        if (!time.isValid())
            return;
        _finish(id, QVariant(time));
    }
}

void DialogHost::dismiss(int id)
{
    _finish(id, std::nullopt);
}

namespace {

// GCC 12 cannot build string literals inside coroutine bodies ("array used as initializer"),
// so the requests are put together out here.
QVariantMap confirmSpec(const QString &title, const QString &message, const QString &confirmLabel,
    const QString &cancelLabel, bool destructive)
{
    return { { u"kind"_s, u"confirm"_s }, { u"title"_s, title }, { u"message"_s, message },
        { u"confirmLabel"_s, confirmLabel }, { u"cancelLabel"_s, cancelLabel },
        { u"destructive"_s, destructive } };
}

QVariantMap choiceSpec(const QString &title, const QList<DialogChoice> &choices)
{
    QVariantList list;
    for (const DialogChoice &choice : choices)
        list.append(QVariantMap {
            { u"label"_s, choice.label }, { u"value"_s, choice.value }, { u"icon"_s, choice.icon } });
    return { { u"kind"_s, u"choice"_s }, { u"title"_s, title }, { u"choices"_s, list } };
}

enum class DateKind { Single, Range };

QVariantMap kindSpec(DateKind kind)
{
    return { { u"kind"_s, kind == DateKind::Single ? u"date"_s : u"dateRange"_s } };
}

QVariantMap timeSpec(QTime start)
{
    return { { u"kind"_s, u"time"_s }, { u"hour"_s, start.hour() }, { u"minute"_s, start.minute() } };
}

} // namespace

QCoro::Task<bool> DialogHost::confirm(const QString &title, const QString &message,
    const QString &confirmLabel, const QString &cancelLabel, bool destructive)
{
    const auto answer = co_await _open(confirmSpec(title, message, confirmLabel, cancelLabel, destructive));
    co_return answer.has_value() && answer->toBool();
}

QCoro::Task<std::optional<QString>> DialogHost::choose(
    const QString &title, const QList<DialogChoice> &choices)
{
    const auto answer = co_await _open(choiceSpec(title, choices));
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}

QCoro::Task<std::optional<QDate>> DialogHost::pickDate(QDate first, QDate last, QDate initial)
{
    const auto answer
        = co_await _open(kindSpec(DateKind::Single), std::make_unique<DatePickerModel>(first, last, initial, *_clock));
    if (!answer)
        co_return std::nullopt;
    co_return answer->toDate();
}

QCoro::Task<std::optional<DateRange>> DialogHost::pickDateRange(
    QDate first, QDate last, std::optional<DateRange> initial)
{
    const auto answer
        = co_await _open(kindSpec(DateKind::Range), std::make_unique<DatePickerModel>(first, last, initial, *_clock));
    if (!answer)
        co_return std::nullopt;
    const QVariantList ends = answer->toList();
    co_return DateRange { ends.value(0).toDate(), ends.value(1).toDate() };
}

QCoro::Task<std::optional<QTime>> DialogHost::pickTime(QTime initial)
{
    const QTime shown = initial.isValid() ? initial : QTime(0, 0);
    const auto answer = co_await _open(timeSpec(shown));
    if (!answer)
        co_return std::nullopt;
    co_return answer->toTime();
}

} // namespace tovira
