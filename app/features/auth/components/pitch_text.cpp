/*
 * Splits the pitch around the highlight's first occurrence, working the runs out anew on each read
 * from one shared position lookup.
 */
#include "features/auth/components/pitch_text.h"

#include "core/utils/notifying_setter.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PitchText::PitchText(QObject *parent)
    : QObject(parent)
{
}

void PitchText::setPitch(const QString &pitch)
{
    setNotifying(this, _pitch, pitch, &PitchText::changed);
}

void PitchText::setHighlight(const QString &highlight)
{
    setNotifying(this, _highlight, highlight, &PitchText::changed);
}

qsizetype PitchText::_at() const
{
    // An empty highlight needs its own test: indexOf would find it at 0 and report a match.
    return _highlight.isEmpty() ? -1 : _pitch.indexOf(_highlight);
}

QString PitchText::before() const
{
    const qsizetype at = _at();
    return at < 0 ? _pitch : _pitch.left(at);
}

QString PitchText::highlighted() const
{
    return _at() < 0 ? QString() : _highlight;
}

QString PitchText::after() const
{
    const qsizetype at = _at();
    // With "Care made simple" and "made", the match is at 5, so this run starts at 5 + 4 = 9: "
    // simple".
    return at < 0 ? QString() : _pitch.mid(at + _highlight.size());
}

QString PitchText::richText() const
{
    if (_at() < 0)
        return before().toHtmlEscaped();
    return before().toHtmlEscaped() + u"<b><font color=\""_s + _highlightColor.name() + u"\">"_s
        + highlighted().toHtmlEscaped() + u"</font></b>"_s + after().toHtmlEscaped();
}

} // namespace tovira
