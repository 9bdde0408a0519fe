/*
 * Gives tests a view of a finished PDF from two sides: Qt PDF answers page counts, sizes and
 * rendered pixels from a memory buffer, while poppler's command line tools read texts, word boxes
 * and fonts from a temporary file with the same bytes. The text queries build on each other, from
 * run() through text() and words() up to count(), find() and lineOf(). Pages are numbered from 0
 * and positions are in points from the top left corner.
 */
#include "pdf_reader.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

QString unescape(QString text)
{
    // The ampersand comes last: done first, it would turn "&amp;lt;" into "&lt;" and then wrongly
    // into "<".
    return text.replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&quot;"_s, u"\""_s)
        .replace(u"&amp;"_s, u"&"_s);
}

} // namespace

PdfReader::PdfReader(const QByteArray &pdf)
    : _document(std::make_unique<QPdfDocument>())
{
    // TOVIRA_KEEP_PDFS=1 leaves the documents in the temporary folder for a look.
    _file.setAutoRemove(!qEnvironmentVariableIsSet("TOVIRA_KEEP_PDFS"));
    _file.setFileTemplate(QDir::tempPath() + u"/tovira-XXXXXX.pdf"_s);
    _file.open();
    _file.write(pdf);
    // The poppler tools open the file by name from another process, so the bytes must have left
    // Qt's write buffer by now.
    _file.flush();
    _buffer.setData(pdf);
    _buffer.open(QIODevice::ReadOnly);
    // The document keeps reading from _buffer, so the buffer has to stay open and outlive it; the
    // member order in the class ensures this, as _document is destroyed first.
    _document->load(&_buffer);
}

int PdfReader::pageCount() const
{
    return _document->pageCount();
}

QSizeF PdfReader::pageSize(int page) const
{
    return _document->pagePointSize(page);
}

QString PdfReader::run(const QStringList &arguments) const
{
    // The file does not change after construction, so the same arguments give the same output. A
    // test that calls count() for 80 rows thus starts pdftotext once per page, not 80 times.
    if (auto known = _outputs.find(arguments); known != _outputs.end())
        return known->second;
    QProcess process;
    process.start(u"pdftotext"_s, arguments);
    process.waitForFinished();
    return _outputs[arguments] = QString::fromUtf8(process.readAllStandardOutput());
}

QStringList PdfReader::fonts() const
{
    QProcess process;
    process.start(u"pdffonts"_s, { _file.fileName() });
    process.waitForFinished();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
    QStringList names;
    // Two lines of heading, then one font a line, its name first: "ABCDEF+LiberationSans ...".
    for (const QString &line : lines.mid(2)) {
        const QString name = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (!name.isEmpty())
            names.append(name.section(u'+', -1));
    }
    return names;
}

QString PdfReader::text(int page) const
{
    static const QRegularExpression blanks(u"\\s+"_s);
    // pdftotext counts pages from 1.
    const QString number = QString::number(page + 1);
    return run({ u"-enc"_s, u"UTF-8"_s, u"-f"_s, number, u"-l"_s, number, _file.fileName(), u"-"_s })
        .replace(blanks, u" "_s)
        .trimmed();
}

QString PdfReader::allText() const
{
    QStringList pages;
    for (int page = 0; page < pageCount(); ++page)
        pages.append(text(page));
    return pages.join(u' ');
}

int PdfReader::count(const QString &needle) const
{
    return int(allText().count(needle));
}

std::vector<PdfReader::Word> PdfReader::words(int page) const
{
    // The raw string needs its own delimiter because the pattern itself contains a closing
    // parenthesis followed by a quote.
    static const QRegularExpression wordPattern(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    const QString number = QString::number(page + 1);
    const QString html = run(
        { u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, u"-f"_s, number, u"-l"_s, number, _file.fileName(), u"-"_s });
    std::vector<Word> words;
    for (auto match = wordPattern.globalMatch(html); match.hasNext();) {
        const auto m = match.next();
        words.push_back({ QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
            unescape(m.captured(5)) });
    }
    return words;
}

QRectF PdfReader::find(int page, const QString &needle) const
{
    const std::vector<Word> words = this->words(page);
    const QStringList wanted = needle.split(u' ', Qt::SkipEmptyParts);
    // Words must match whole, so "3" does not find "30". The bound is written as a sum because
    // subtracting unsigned sizes would wrap around when the page has fewer words than the needle.
    for (size_t i = 0; i + size_t(wanted.size()) <= words.size(); ++i) {
        QRectF box;
        bool same = true;
        for (qsizetype k = 0; k < wanted.size() && same; ++k) {
            same = words[i + size_t(k)].text == wanted[k];
            box = box.united(words[i + size_t(k)].box);
        }
        if (same)
            return box;
    }
    return {};
}

QString PdfReader::lineOf(int page, const QString &needle) const
{
    const QRectF anchor = find(page, needle);
    if (anchor.isEmpty())
        return {};
    std::vector<Word> line;
    for (const Word &word : words(page)) {
        const qreal middle = word.box.center().y();
        if (middle > anchor.top() && middle < anchor.bottom())
            line.push_back(word);
    }
    std::sort(
        line.begin(), line.end(), [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
    QStringList texts;
    for (const Word &word : line)
        texts.append(word.text);
    return texts.join(u' ');
}

namespace {
// Four pixels per point is fine enough to hit a 3 pt padding.
constexpr qreal scale = 4;
} // namespace

QColor PdfReader::colorAt(int page, QPointF point) const
{
    const QImage image = _document->render(page, (pageSize(page) * scale).toSize());
    return image.pixelColor((point * scale).toPoint());
}

int PdfReader::darkSamples(int page, const QRectF &area) const
{
    return samples(page, area, [](const QColor &colour) { return colour.lightness() < 128; });
}

int PdfReader::colouredSamples(int page, const QRectF &area) const
{
    // Greys have no saturation, and the floor on value drops near-black pixels, whose saturation
    // can still be high.
    return samples(
        page, area, [](const QColor &colour) { return colour.saturation() > 80 && colour.value() > 60; });
}

// Steps of 0.5 points give four samples per square point, so an area of 10 by 10 yields up to 400.
// Pixels no more than half opaque are skipped, as a fully transparent one reads as black and would
// pass for dark.
int PdfReader::samples(int page, const QRectF &area, const std::function<bool(const QColor &)> &counts) const
{
    const QImage image = _document->render(page, (pageSize(page) * scale).toSize());
    int found = 0;
    for (qreal y = area.top(); y < area.bottom(); y += 0.5) {
        for (qreal x = area.left(); x < area.right(); x += 0.5) {
            const QColor colour = image.pixelColor((QPointF(x, y) * scale).toPoint());
            found += colour.alpha() > 128 && counts(colour) ? 1 : 0;
        }
    }
    return found;
}

} // namespace tovira::test
