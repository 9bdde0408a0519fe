#include "core/theme/date_picker_model.h"

#include "core/utils/clock.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QLocale &usLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QDate monthStart(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

DatePickerModel::DatePickerModel(QDate first, QDate last, QDate initial, const Clock &clock, QObject *parent)
    : QObject(parent)
    , _first(first)
    , _last(last < first ? first : last)
{
    _start = _clamp(initial.isValid() ? initial : clock.now().localDate());
    _showMonthOf(_start);
}

DatePickerModel::DatePickerModel(
    QDate first, QDate last, std::optional<DateRange> initial, const Clock &clock, QObject *parent)
    : QObject(parent)
    , _rangeMode(true)
    , _first(first)
    , _last(last < first ? first : last)
{
    if (initial && initial->start.isValid()) {
        _start = _clamp(initial->start);
        _end = initial->end.isValid() ? _clamp(initial->end) : _start;
        if (_end < _start)
            _end = _start;
        _showMonthOf(_start);
    } else {
        _showMonthOf(_clamp(clock.now().localDate()));
    }
}

QDate DatePickerModel::_clamp(QDate day) const
{
    if (day < _first)
        return _first;
    if (day > _last)
        return _last;
    return day;
}

void DatePickerModel::_showMonthOf(QDate day)
{
    _displayed = monthStart(day);
    Q_EMIT displayedMonthChanged();
}

QString DatePickerModel::monthTitle() const
{
    return usLocale().toString(_displayed, u"MMMM yyyy"_s);
}

bool DatePickerModel::canGoPrevious() const
{
    return _displayed > monthStart(_first);
}

bool DatePickerModel::canGoNext() const
{
    return _displayed < monthStart(_last);
}

QString DatePickerModel::selectionText() const
{
    const QString pattern = u"ddd, MMM d, yyyy"_s;
    if (!_start.isValid())
        return _rangeMode ? u"Select a start date"_s : QString();
    if (!_rangeMode)
        return usLocale().toString(_start, pattern);
    if (!_end.isValid())
        return usLocale().toString(_start, pattern) + u" – …"_s;
    return usLocale().toString(_start, pattern) + u" – "_s + usLocale().toString(_end, pattern);
}

std::optional<DateRange> DatePickerModel::selectedRange() const
{
    if (!_start.isValid())
        return std::nullopt;
    return DateRange { _start, _end.isValid() ? _end : _start };
}

void DatePickerModel::previousMonth()
{
    if (canGoPrevious())
        _showMonthOf(_displayed.addMonths(-1));
}

void DatePickerModel::nextMonth()
{
    if (canGoNext())
        _showMonthOf(_displayed.addMonths(1));
}

QVariantList DatePickerModel::years() const
{
    QVariantList list;
    for (int year = _first.year(); year <= _last.year(); ++year)
        list.append(year);
    return list;
}

bool DatePickerModel::hasAllowedDay(int year, int month0) const
{
    const QDate start(year, month0 + 1, 1);
    return start.isValid() && start <= monthStart(_last) && start >= monthStart(_first);
}

void DatePickerModel::showYear(int year)
{
    if (year < _first.year() || year > _last.year())
        return;
    _showMonthOf(_clamp(QDate(year, _displayed.month(), 1)));
}

void DatePickerModel::showMonth(int month0)
{
    if (hasAllowedDay(_displayed.year(), month0))
        _showMonthOf(QDate(_displayed.year(), month0 + 1, 1));
}

QString DatePickerModel::shortMonthName(int month0)
{
    return usLocale().monthName(month0 + 1, QLocale::ShortFormat);
}

bool DatePickerModel::isSelectable(int year, int month0, int day) const
{
    const QDate date(year, month0 + 1, day);
    return date.isValid() && date >= _first && date <= _last;
}

bool DatePickerModel::isSelected(int year, int month0, int day) const
{
    const QDate date(year, month0 + 1, day);
    return date.isValid() && (date == _start || (_rangeMode && date == _end));
}

bool DatePickerModel::isInRange(int year, int month0, int day) const
{
    const QDate date(year, month0 + 1, day);
    return _rangeMode && _start.isValid() && _end.isValid() && date >= _start && date <= _end;
}

void DatePickerModel::select(int year, int month0, int day)
{
    if (!isSelectable(year, month0, day))
        return;
    const QDate date(year, month0 + 1, day);
    if (!_rangeMode) {
        _start = date;
    } else if (!_start.isValid() || _end.isValid() || date < _start) {
        _start = date;
        _end = {};
    } else {
        _end = date;
    }
    Q_EMIT selectionChanged();
}

} // namespace tovira
