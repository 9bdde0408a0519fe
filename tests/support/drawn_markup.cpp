#include "support/drawn_markup.h"

#include "core/utils/direction_controls.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

// Text.TextFormat: PlainText, RichText, AutoText, StyledText, MarkdownText.
constexpr int plainText = 0;
constexpr int autoText = 2;

QString describe(const QQuickItem *item)
{
    const QString kind = QString::fromLatin1(item->metaObject()->className());
    if (!item->objectName().isEmpty())
        return item->objectName();
    for (const QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->objectName().isEmpty())
            return p->objectName() + u" > "_s + kind;
    }
    return kind;
}

/// True for an item that a QML file of the toolkit made (a control's own label, the file
/// picker's rows) rather than one of our screens.
bool isToolkits(const QQuickItem *item)
{
    const QQmlContext *context = qmlContext(item);
    return !context || context->baseUrl().path().contains(u"/QtQuick/"_s);
}

} // namespace

QStringList markupProblems(const QList<QQuickItem *> &items, const QStringList &ownRichTexts)
{
    QStringList problems;
    for (const QQuickItem *item : items) {
        if (!item->inherits("QQuickText") || ownRichTexts.contains(item->objectName()))
            continue;
        const int format = item->property("textFormat").toInt();
        if (format == plainText)
            continue;
        const QString text = item->property("text").toString();
        // A screen's own label; the toolkit's labels are judged by what they show.
        if (item->inherits("QQuickLabel") && !isToolkits(item))
            problems.append(describe(item) + u" is a label not drawn as plain text: \""_s + text + u'"');
        else if (format != autoText || Qt::mightBeRichText(text))
            problems.append(describe(item) + u" draws markup: \""_s + text + u'"');
    }
    return problems;
}

QStringList directionControlProblems(const QList<QQuickItem *> &items)
{
    QStringList problems;
    for (const QQuickItem *item : items) {
        if (!item->inherits("QQuickText") && !item->inherits("QQuickTextInput")
            && !item->inherits("QQuickTextEdit"))
            continue;
        const QString text = item->property("text").toString();
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isDirectionControl(c.unicode()); }))
            problems.append(describe(item) + u" draws a direction control: \""_s + text + u'"');
    }
    return problems;
}

} // namespace tovira::test
