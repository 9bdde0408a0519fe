/*
 * Takes finished PDF bytes through the print dialog, then either writes them unchanged to a file
 * or paints them as images on a printer. print() loads the document first, so unreadable bytes
 * fail before a dialog appears; it then waits without blocking the event loop and picks the route
 * from the printer's settings. printDocument() wraps print() and turns its result or exception
 * into a signal. The bytes are loaded anew for painting, so no open document is held during the
 * wait.
 */
#include "services/pdf/qt_print_service.h"

#include "core/errors/app_exception.h"
#include "core/utils/direction_controls.h"
#include "services/pdf/pdf_fonts.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QDir>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Rendering resolution is capped, and tall pages (a long receipt) go in strips, so that one
// page never needs an image of hundreds of megabytes.
constexpr int maxRenderDpi = 300;
// Counted in image rows. At 300 dpi an A4 strip is about 2480 pixels wide, so it takes 2480 x 2048
// x 4 bytes, some 20 MB.
constexpr int stripHeight = 2048;
// File systems hold names of up to 255 bytes; room is left for a copy's " (2)" and the like.
constexpr qsizetype maxFileNameBytes = 200;

const QString unreadableDocument = u"The document could not be read for printing."_s;

/// A loaded PDF together with the buffer it reads from.
struct LoadedPdf
{
    explicit LoadedPdf(const QByteArray &pdf)
    {
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
        // Loading from a device returns nothing, so the status tells whether it worked. A document
        // without pages is refused too, which lets callers ask for page 0 unchecked.
        if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
            throw AppException(unreadableDocument);
    }
    // Members are destroyed in reverse order, so the buffer outlives the document that reads from
    // it; keep this order.
    QBuffer buffer;
    QPdfDocument document;
};

QPageSize pageSizeOf(const QPdfDocument &document, int page)
{
    return QPageSize(document.pagePointSize(page), QPageSize::Point);
}

void saveFile(const QString &path, const QByteArray &pdf)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves an existing file of that name untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        qCWarning(lcPdf) << "Saving a printed document failed:" << file.errorString();
        throw AppException(u"The document could not be saved."_s);
    }
}

} // namespace

QtPrintService::QtPrintService(QString outputFolder, QObject *parent)
    : QObject(parent)
    , _outputFolder(std::move(outputFolder))
{
}

// The arguments are taken by value because the coroutine's frame must own them across the wait for
// the dialog.
QCoro::Task<bool> QtPrintService::print(QString documentName, QByteArray pdf)
{
    QPageSize firstPage;
    {
        const LoadedPdf loaded(pdf);
        firstPage = pageSizeOf(loaded.document, 0);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(withoutDirectionControls(documentName));
    printer.setFullPage(true);
    // Only a starting value for the dialog: renderPages() sets the size again from the document.
    printer.setPageSize(firstPage);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const QString folder = _outputFolder.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
            : _outputFolder;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(folder).filePath(safeFileName(documentName)));
    }

    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer);
    dialog->open();
    // Nothing after this wait uses a member, so the coroutine can finish even if the service has
    // been deleted meanwhile.
    const int answer = co_await qCoro(dialog.data(), &QDialog::finished);
    // The coroutine resumes from the dialog's own signal, so the dialog is deleted later, from the
    // event loop, and not while it is still emitting.
    if (dialog)
        dialog->deleteLater();
    if (answer != QDialog::Accepted)
        co_return false;

    // Copying the bytes keeps text as text; renderPages() would turn it into images.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        saveFile(printer.outputFileName(), pdf);
    else
        renderPages(pdf, printer);
    co_return true;
}

void QtPrintService::printDocument(const QString &documentName, const QByteArray &pdf)
{
    // The lambda captures nothing: captures would die with the temporary lambda at the end of this
    // statement, while parameters live on in the coroutine's frame. The QPointer shows after the
    // wait whether there is still an object to emit from.
    [](QPointer<QtPrintService> self, QString name, QByteArray bytes) -> QCoro::Task<> {
        try {
            // A dismissed dialog ends in finished(false); failed is kept for exceptions.
            const bool printed = co_await self->print(std::move(name), std::move(bytes));
            if (self)
                Q_EMIT self->finished(printed);
        } catch (const AppException &error) {
            if (self)
                Q_EMIT self->failed(error.message());
        } catch (const std::exception &error) {
            qCWarning(lcPdf) << "Printing failed:" << error.what();
            if (self)
                Q_EMIT self->failed(QString::fromUtf8(error.what()));
        }
    }(this, documentName, pdf);
}

void QtPrintService::renderPages(const QByteArray &pdf, QPrinter &printer)
{
    LoadedPdf loaded(pdf);
    QPdfDocument &document = loaded.document;
    int first = 0;
    int last = document.pageCount() - 1;
    // Printer pages count from 1. In a document of 3 pages, the range 2 to 9 gives indexes 1 to 2,
    // and a range starting at 5 prints just the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(printer.fromPage() - 1, last);
        last = std::clamp(printer.toPage() - 1, first, last);
    }

    printer.setFullPage(true);
    printer.setPageSize(pageSizeOf(document, first));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppException(u"The printer could not be started."_s);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // On a 600 dpi printer the images are made at 300 dpi and enlarged when drawn; the target
    // below stays in the printer's own pixels.
    const int dpi = std::min(printer.resolution(), maxRenderDpi);
    for (int page = first; page <= last; ++page) {
        if (page > first) {
            // The size must be set before newPage(), so that the new page starts with it.
            printer.setPageSize(pageSizeOf(document, page));
            printer.newPage();
        }
        const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
        // Points are 1/72 inch: 595 x 842 points at 300 dpi make 2479 x 3508 pixels, drawn as
        // strips of 2048 and 1460 rows.
        const QSize image = (document.pagePointSize(page) * dpi / 72.0).toSize();
        for (int top = 0; top < image.height(); top += stripHeight) {
            const int height = std::min(stripHeight, image.height() - top);
            QPdfDocumentRenderOptions options;
            // The scaled size is that of the whole page; the clip rectangle picks the strip out of
            // it.
            options.setScaledSize(image);
            options.setScaledClipRect(QRect(0, top, image.width(), height));
            // Pages render on a transparent ground; printers get an opaque white one.
            QImage strip(image.width(), height, QImage::Format_RGB32);
            strip.fill(Qt::white);
            QPainter(&strip).drawImage(0, 0, document.render(page, strip.size(), options));
            // With a 600 dpi target the scale is about 2, so the strip from row 2048 starts near
            // 4096. Fractions are kept, so each strip begins where the one before it ends.
            const qreal scale = target.height() / image.height();
            painter.drawImage(
                QRectF(target.left(), target.top() + top * scale, target.width(), height * scale), strip);
        }
    }
    painter.end();
}

QString QtPrintService::safeFileName(const QString &documentName)
{
    QString name;
    for (const QChar c : withoutDirectionControls(documentName)) {
        // Path separators are among the replaced characters, so "a/b.pdf" becomes "a_b.pdf" and
        // names no subfolder.
        const bool unsafe = c.category() == QChar::Other_Control || u"/\\:*?\"<>|"_s.contains(c);
        name.append(unsafe ? u'_' : c);
    }
    name = name.trimmed();
    // Leading dots would hide the file or point to a parent folder: "../x" is ".._x" by now and
    // ends as "_x". Trimming comes first, so a blank cannot shield a dot.
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        return u"document.pdf"_s;
    if (name.toUtf8().size() <= maxFileNameBytes)
        return name;

    // The name is cut before its extension, between two characters as the reader sees them.
    const qsizetype dot = name.lastIndexOf(u'.');
    // A last dot with at most seven characters after it starts the extension; a longer tail is cut
    // like the rest of the name. ".pdf" leaves 196 bytes for the stem.
    const QString extension = dot > 0 && name.size() - dot <= 8 ? name.mid(dot) : QString();
    const QString stem = name.left(name.size() - extension.size());
    const qsizetype room = maxFileNameBytes - extension.toUtf8().size();
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, stem);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    // Adds one visible character at a time; cut stays at the last boundary that still fits, so no
    // character is split. The finder answers -1 at the end.
    for (qsizetype next = boundaries.toNextBoundary(); next > 0; next = boundaries.toNextBoundary()) {
        bytes += QStringView(stem).sliced(cut, next - cut).toUtf8().size();
        if (bytes > room)
            break;
        cut = next;
    }
    return stem.left(cut).trimmed() + extension;
}

} // namespace tovira
