/*
 * Drops the characters isDirectionControl picks out; a first scan returns a text without them
 * before any copy is edited.
 */
#include "core/utils/direction_controls.h"

#include <algorithm>

namespace tovira {

QString withoutDirectionControls(const QString &text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isDirectionControl(c.unicode()); }))
        return text;
    QString cleaned = text;
    cleaned.removeIf([](QChar c) { return isDirectionControl(c.unicode()); });
    return cleaned;
}

} // namespace tovira
