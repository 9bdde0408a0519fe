#include "core/theme/drawn_text.h"

#include "core/utils/direction_controls.h"

#include <QVariant>

namespace tovira {

void DrawnText::neutralise(QObject *textItem)
{
    if (!textItem)
        return;
    const QString text = textItem->property("text").toString();
    const QString cleaned = withoutDirectionControls(text);
    // Written from C++, the text keeps its binding; the write only happens when something
    // was taken out, so the change it signals comes back here with nothing left to do.
    if (cleaned.size() != text.size())
        textItem->setProperty("text", cleaned);
}

} // namespace tovira
