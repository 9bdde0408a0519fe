#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// A picked span of whole days; both ends are included.
class Clock;

struct DateRange
{
    QDate start;
    QDate end;

    friend bool operator==(const DateRange &, const DateRange &) = default;
};

/// State of one open date or date-range picker: the allowed days, the month on show and the pick.
///
/// Months are 0-based (January is 0), as the calendar grid counts them.
class DatePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by DialogHost for each picker it opens")
    Q_PROPERTY(bool rangeMode READ rangeMode CONSTANT)
    Q_PROPERTY(int displayedYear READ displayedYear NOTIFY displayedMonthChanged)
    Q_PROPERTY(int displayedMonth READ displayedMonth NOTIFY displayedMonthChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY displayedMonthChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY displayedMonthChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY displayedMonthChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY selectionChanged)
    /// The years that hold an allowed day, oldest first, for the year choice.
    Q_PROPERTY(QVariantList years READ years CONSTANT)
    /// Empty cells before the 1st in a week that starts on Sunday (0 when the 1st is a Sunday).
    Q_PROPERTY(int leadingBlanks READ leadingBlanks NOTIFY displayedMonthChanged)
    Q_PROPERTY(int daysInMonth READ daysInMonth NOTIFY displayedMonthChanged)

public:
    /// A single-day picker; the initial day is moved into [first, last] (an invalid one means
    /// today by `clock`).
    DatePickerModel(QDate first, QDate last, QDate initial, const Clock &clock, QObject *parent = nullptr);
    /// A range picker; the initial range, when given, is moved into [first, last]; without one
    /// it shows the month of today by `clock`.
    DatePickerModel(
        QDate first, QDate last, std::optional<DateRange> initial, const Clock &clock, QObject *parent = nullptr);

    [[nodiscard]] bool rangeMode() const { return _rangeMode; }
    [[nodiscard]] QDate firstDate() const { return _first; }
    [[nodiscard]] QDate lastDate() const { return _last; }
    [[nodiscard]] int displayedYear() const { return _displayed.year(); }
    [[nodiscard]] int displayedMonth() const { return _displayed.month() - 1; }
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canGoNext() const;
    [[nodiscard]] QString selectionText() const;
    [[nodiscard]] bool canAccept() const { return _start.isValid(); }
    [[nodiscard]] QVariantList years() const;
    [[nodiscard]] int leadingBlanks() const { return _displayed.dayOfWeek() % 7; }
    [[nodiscard]] int daysInMonth() const { return _displayed.daysInMonth(); }

    /// The picked day (single mode) or the first picked day (range mode).
    [[nodiscard]] QDate selectedDate() const { return _start; }
    /// The picked range; a range with only its start picked ends on that day.
    [[nodiscard]] std::optional<DateRange> selectedRange() const;

    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    /// Shows that year, keeping the month on show when it has an allowed day, else the nearest one.
    Q_INVOKABLE void showYear(int year);
    /// Shows that month of the year on show, when it holds an allowed day.
    Q_INVOKABLE void showMonth(int month0);
    Q_INVOKABLE [[nodiscard]] bool hasAllowedDay(int year, int month0) const;
    /// The short English month name ("Jan").
    Q_INVOKABLE [[nodiscard]] static QString shortMonthName(int month0);
    Q_INVOKABLE [[nodiscard]] bool isSelectable(int year, int month0, int day) const;
    Q_INVOKABLE [[nodiscard]] bool isSelected(int year, int month0, int day) const;
    Q_INVOKABLE [[nodiscard]] bool isInRange(int year, int month0, int day) const;
    /// Picks a day. In range mode the first tap starts a range and the second ends it; a second
    /// tap before the start begins a new range there.
    Q_INVOKABLE void select(int year, int month0, int day);

Q_SIGNALS:
    void displayedMonthChanged();
    void selectionChanged();

private:
    [[nodiscard]] QDate _clamp(QDate day) const;
    void _showMonthOf(QDate day);

    bool _rangeMode = false;
    QDate _first;
    QDate _last;
    QDate _displayed; // first day of the month on show
    QDate _start;
    QDate _end;
};

} // namespace tovira
