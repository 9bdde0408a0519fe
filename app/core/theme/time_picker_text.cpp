/*
 * Writes the wheels' labels, padded to two digits, and the finished time, whose hour is not
 * padded.
 */
#include "core/theme/time_picker_text.h"

#include <QLocale>
#include <QTime>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString TimePickerText::hourLabel(int index)
{
    // Index 0 gives "12" and index 13 wraps to "01".
    return index % 12 == 0 ? u"12"_s : minuteLabel(index % 12);
}

QString TimePickerText::minuteLabel(int minute)
{
    return QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
}

QString TimePickerText::wheelLabel(int wheel, int index)
{
    switch (wheel) {
    case Hour:
        return hourLabel(index);
    case Minute:
        return minuteLabel(index);
    // A value outside the enum is treated as the half-day wheel too.
    default:
        return index == 0 ? u"AM"_s : u"PM"_s;
    }
}

QString TimePickerText::timeText(int hour24, int minute)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(QTime(hour24, minute), u"h:mm AP"_s);
}

} // namespace tovira
