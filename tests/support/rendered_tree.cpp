#include "support/rendered_tree.h"

#include <QGlyphRun>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTextLayout>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {

namespace {

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item || !item->isVisible() || item->opacity() <= 0.0)
        return;
    out.append(item);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, out);
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText");
}

} // namespace

RenderedTree::RenderedTree(QQuickWindow *window, QString iconFontFamily)
    : _window(window)
    , _iconFontFamily(std::move(iconFontFamily))
{
}

QList<QQuickItem *> RenderedTree::visibleItems() const
{
    QList<QQuickItem *> items;
    if (_window)
        collect(_window->contentItem(), items);
    return items;
}

QString RenderedTree::capitalised(const QString &text, QFont::Capitalization capitalization)
{
    switch (capitalization) {
    case QFont::AllUppercase:
    case QFont::SmallCaps:
        return text.toUpper();
    case QFont::AllLowercase:
        return text.toLower();
    case QFont::Capitalize: {
        QString out = text;
        bool start = true;
        for (QChar &c : out) {
            if (start && c.isLetter())
                c = c.toUpper();
            start = c.isSpace();
        }
        return out;
    }
    case QFont::MixedCase:
        break;
    }
    return text;
}

QString RenderedTree::withoutMnemonic(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        out.append(text.at(i));
    }
    return out;
}

std::optional<QString> RenderedTree::drawnText(const QQuickItem *item)
{
    const bool text = isTextItem(item);
    const bool mnemonicLabel = item->inherits("QQuickIconLabel");
    if (!text && !mnemonicLabel)
        return std::nullopt;
    const QString declared = item->property("text").toString();
    const auto font = item->property("font").value<QFont>();
    return capitalised(mnemonicLabel ? withoutMnemonic(declared) : declared, font.capitalization());
}

bool RenderedTree::isOneGlyph(const QString &name, const QFont &font)
{
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    bool ownFont = true;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs) {
        glyphs += run.glyphIndexes().size();
        ownFont = ownFont && run.rawFont().familyName() == font.family();
    }
    return glyphs == 1 && ownFont;
}

QString RenderedTree::describe(const QQuickItem *item)
{
    QString name = item->objectName();
    for (const QQuickItem *p = item->parentItem(); name.isEmpty() && p; p = p->parentItem())
        name = p->objectName().isEmpty() ? QString() : u"in "_s + p->objectName();
    const QString text = item->property("text").toString();
    return QString::fromLatin1(item->metaObject()->className()) + u" "_s + name
        + (text.isEmpty() ? QString() : u" \""_s + text + u'"');
}

QStringList RenderedTree::textProblems() const
{
    QStringList problems;
    for (const QQuickItem *item : visibleItems()) {
        const std::optional<QString> drawn = drawnText(item);
        if (!drawn || _isIcon(item))
            continue;
        const QString declared = item->property("text").toString();
        if (*drawn != declared)
            problems.append(describe(item) + u" draws \""_s + *drawn + u'"');
    }
    return problems;
}

bool RenderedTree::_isIcon(const QQuickItem *item) const
{
    return isTextItem(item) && item->property("font").value<QFont>().family() == _iconFontFamily;
}

QStringList RenderedTree::iconProblems() const
{
    QStringList problems;
    for (const QQuickItem *item : visibleItems()) {
        if (!_isIcon(item))
            continue;
        const QString name = item->property("text").toString();
        if (!isOneGlyph(name, item->property("font").value<QFont>()))
            problems.append(describe(item) + u" is no glyph of the icon font"_s);
    }
    return problems;
}

QStringList RenderedTree::fieldLabelProblems(const QStringList &hintOnly) const
{
    const QList<QQuickItem *> items = visibleItems();
    QStringList problems;
    for (const QQuickItem *field : items) {
        // Only the field controls: their inner editors, spin boxes and the text of a drop-down
        // (which its own label names) are no fields of their own.
        const bool control = field->inherits("QQuickTextField") || field->inherits("QQuickTextArea");
        const bool inDropDown = field->parentItem() && field->parentItem()->inherits("QQuickComboBox");
        if (!control || inDropDown || hintOnly.contains(field->objectName()))
            continue;
        const QRectF box = sceneRect(field);
        bool labelled = false;
        for (const QQuickItem *text : items) {
            if (!isTextItem(text) || isInside(text, field) || text->property("text").toString().isEmpty())
                continue;
            const QRectF r = sceneRect(text);
            const bool above = r.bottom() <= box.top() + 1 && box.top() - r.bottom() <= 24
                && r.right() > box.left() && r.left() < box.right();
            const bool before = r.right() <= box.left() + 1 && box.left() - r.right() <= 24
                && r.bottom() > box.top() && r.top() < box.bottom();
            if (above || before) {
                labelled = true;
                break;
            }
        }
        if (!labelled)
            problems.append(describe(field) + u" has no visible label"_s);
    }
    return problems;
}

QStringList RenderedTree::overlapProblems() const
{
    QStringList problems;
    for (const QQuickItem *layout : visibleItems()) {
        if (!layout->inherits("QQuickLayout") || layout->inherits("QQuickStackLayout"))
            continue;
        QList<QQuickItem *> children;
        for (QQuickItem *child : layout->childItems()) {
            if (child->isVisible() && child->width() > 0 && child->height() > 0)
                children.append(child);
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            for (qsizetype j = i + 1; j < children.size(); ++j) {
                const QRectF overlap = sceneRect(children.at(i)).intersected(sceneRect(children.at(j)));
                if (overlap.width() > 1 && overlap.height() > 1)
                    problems.append(describe(children.at(i)) + u" overlaps "_s + describe(children.at(j)));
            }
        }
    }
    return problems;
}

} // namespace tovira::test
