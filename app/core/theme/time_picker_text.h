#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The time picker's texts and its 12-hour wheels: hour wheel index 0 is 12, then 1 to 11;
/// the half-day wheel is AM then PM.
class TimePickerText : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum Wheel { Hour, Minute, HalfDay };
    Q_ENUM(Wheel)

    using QObject::QObject;

    /// The text of one place of a wheel.
    Q_INVOKABLE [[nodiscard]] static QString wheelLabel(int wheel, int index);

    /// "12", "01" … "11" for the hour wheel.
    Q_INVOKABLE [[nodiscard]] static QString hourLabel(int index);
    /// "00" … "59".
    Q_INVOKABLE [[nodiscard]] static QString minuteLabel(int minute);
    Q_INVOKABLE [[nodiscard]] static int hourIndex(int hour24) { return hour24 % 12; }
    Q_INVOKABLE [[nodiscard]] static bool isPm(int hour24) { return hour24 >= 12; }
    Q_INVOKABLE [[nodiscard]] static int hour24(int hourIndex, bool pm)
    {
        return hourIndex % 12 + (pm ? 12 : 0);
    }
    /// The time as the screens write it: "4:08 PM".
    Q_INVOKABLE [[nodiscard]] static QString timeText(int hour24, int minute);
};

} // namespace tovira
