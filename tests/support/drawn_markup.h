#pragma once

#include <QList>
#include <QStringList>

class QQuickItem;

namespace tovira::test {

/// Texts drawn otherwise than as the characters they hold: as markup (a font, an image fetched
/// from an address), or turned around by a direction control. Each answers one readable line
/// per problem; none means clean.
///
/// A label that one of our QML files declares must draw plain text whatever it shows, unless
/// its object name is among `ownRichTexts` (a static text of our own); any other text item
/// (the toolkit's own) fails when it would draw what it holds as markup.
[[nodiscard]] QStringList markupProblems(
    const QList<QQuickItem *> &items, const QStringList &ownRichTexts = {});
/// A drawn text that holds a direction control.
[[nodiscard]] QStringList directionControlProblems(const QList<QQuickItem *> &items);

} // namespace tovira::test
