#include "features/auth/components/pitch_text.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PitchText::PitchText(QObject *parent)
    : QObject(parent)
{
}

void PitchText::setPitch(const QString &pitch)
{
    if (_pitch == pitch)
        return;
    _pitch = pitch;
    Q_EMIT changed();
}

void PitchText::setHighlight(const QString &highlight)
{
    if (_highlight == highlight)
        return;
    _highlight = highlight;
    Q_EMIT changed();
}

qsizetype PitchText::_at() const
{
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
