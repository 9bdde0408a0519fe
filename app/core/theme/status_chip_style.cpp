/*
 * Maps a status to its chip's colour and label. The two functions work independently, so a status
 * missing from the colour table still gets a readable label.
 */
#include "core/theme/status_chip_style.h"

#include <QHash>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira::StatusChipStyle {

QColor colorFor(QStringView status)
{
    static const QColor blue(0xFF2563EBu);
    static const QColor amber(0xFFF59E0Bu);
    static const QColor green(0xFF22C55Eu);
    static const QColor grey(0xFF94A3B8u);
    static const QColor red(0xFFEF4444u);
    static const QHash<QString, QColor> colours {
        { u"scheduled"_s, blue },
        { u"confirmed"_s, blue },
        { u"checked_in"_s, amber },
        { u"pending"_s, amber },
        { u"completed"_s, green },
        { u"paid"_s, green },
        { u"ready"_s, green },
        { u"active"_s, green },
        { u"cancelled"_s, grey },
        { u"disabled"_s, grey },
        { u"inactive"_s, grey },
        { u"refunded"_s, red },
        { u"low_stock"_s, red },
    };
    // The table's keys must be lower case, because the status is lowered before the lookup: "Paid"
    // finds green.
    return colours.value(status.toString().toLower(), grey);
}

QString display(QStringView status)
{
    // Empty words (from "__") stay in the list, so they become extra spaces when joined.
    QStringList words = status.toString().split(u'_');
    // Only the first character changes: "checked_in" becomes "Checked In", while "low_STOCK"
    // becomes "Low STOCK". An empty word has no first character to write to.
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(u' ');
}

} // namespace tovira::StatusChipStyle
