#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QPdfDocument>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTemporaryFile>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tovira::test {

/// Reads a built PDF back: pages and their sizes in points (Qt PDF), texts and where they
/// sit (poppler's pdftotext, which reads Qt's glyph runs as words), and rendered colours.
class PdfReader
{
public:
    struct Word
    {
        QRectF box;
        QString text;
    };

    explicit PdfReader(const QByteArray &pdf);

    [[nodiscard]] int pageCount() const;
    [[nodiscard]] QSizeF pageSize(int page) const;
    /// The page's text with every run of white space as one blank.
    [[nodiscard]] QString text(int page) const;
    /// The texts of all pages joined by blanks.
    [[nodiscard]] QString allText() const;
    /// How often the text occurs in the whole document.
    [[nodiscard]] int count(const QString &needle) const;
    /// The box in points of the first run of words equal to the text (split at blanks) on
    /// the page; empty when there is none.
    /// The words of the page with their boxes in points, in reading order.
    [[nodiscard]] std::vector<Word> words(int page) const;
    [[nodiscard]] QRectF find(int page, const QString &needle) const;
    /// The words on the same line as the first occurrence of the text (their vertical
    /// middles within its box), left to right, joined by blanks; empty when it does not occur.
    [[nodiscard]] QString lineOf(int page, const QString &needle) const;
    /// How many points of the area render darker than mid-grey, sampled every half point.
    [[nodiscard]] int darkSamples(int page, const QRectF &area) const;
    /// How many points of the area render in a strong colour (not black, grey or white),
    /// sampled every half point: the ink of a colour emoji.
    [[nodiscard]] int colouredSamples(int page, const QRectF &area) const;
    /// The colour rendered at a point of the page (in points).
    [[nodiscard]] QColor colorAt(int page, QPointF point) const;
    /// The names of the fonts the document embeds (poppler's pdffonts), without the subset tag.
    [[nodiscard]] QStringList fonts() const;

private:
    [[nodiscard]] QString run(const QStringList &arguments) const;
    [[nodiscard]] int samples(
        int page, const QRectF &area, const std::function<bool(const QColor &)> &counts) const;

    mutable std::map<QStringList, QString> _outputs;
    QTemporaryFile _file;
    QBuffer _buffer;
    std::unique_ptr<QPdfDocument> _document;
};

} // namespace tovira::test
