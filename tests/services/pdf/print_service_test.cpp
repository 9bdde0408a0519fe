/*
 * Checks the path of finished PDF bytes to paper or to a saved file, first through a fake that
 * records its calls and then through the Qt service. Small documents are built by the real writer
 * and read back with PdfReader, so page counts, sizes and ink are compared with the source and not
 * with fixed figures. The dialog tests start a print, find the open dialog among the application's
 * windows, answer it, and then wait for the result. That order matters, because waiting first
 * would leave the dialog with nobody to answer it.
 */
#include "pdf_reader.h"
#include "support/wait_until.h"

#include "core/errors/app_exception.h"
#include "services/pdf/fake_print_service.h"
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/pdf_document_writer.h"
#include "services/pdf/pdf_layout.h"
#include "services/pdf/prescription_pdf_service.h"
#include "services/pdf/qt_print_service.h"
#include "services/pdf/reports_pdf_service.h"

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::PdfReader;

namespace {

const QDateTime created(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC);

// Ninety lines are there to run past one page. The rendering test takes the expected page count
// from this document itself, so a layout change that moves the page break does not upset it.
QByteArray twoA4PagesAndLines()
{
    std::vector<pdf::NodePtr> lines;
    for (int i = 0; i < 90; ++i)
        lines.push_back(pdf::text(u"Line %1"_s.arg(i), { 10 }));
    return pdf::PdfDocumentWriter::writeA4(pdf::column(std::move(lines), pdf::Align::Start, true), created);
}

QByteArray roll()
{
    return pdf::PdfDocumentWriter::writeRoll(pdf::column({ pdf::text(u"Receipt"_s, { 12, true }) }), created);
}

QPrintDialog *openPrintDialog()
{
    // The dialog is not handed out by the service, so it is looked up among the top-level widgets.
    // The visibility check passes over a dialog that has been closed but not yet deleted.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QPrintDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// QCoro::waitFor never returns from a task that throws, so the failure is caught in a coroutine.
QCoro::Task<QString> failureOf(QCoro::Task<bool> printing)
{
    try {
        // The bool result is dropped, so an empty string means that no AppException was thrown,
        // whether or not anything was printed. Exceptions of other types are not caught here.
        co_await std::move(printing);
    } catch (const AppException &error) {
        co_return error.message();
    }
    co_return QString();
}

TEST(FakePrintService, RecordsEachDocumentUnderTheNameItsScreenGives)
{
    Invoice::Fields numbered;
    numbered.id = u"inv-id-1"_s;
    numbered.invoiceNumber = u"INV-2025-0042"_s;
    // A draft has no invoice number, so its document name falls back to the id: inv-id-2.pdf.
    Invoice::Fields draft;
    draft.id = u"inv-id-2"_s;
    Patient::Fields patient;
    patient.fullName = u"Imran Ali"_s;

    FakePrintService printer;
    const QByteArray bytes = roll();
    for (const QString &name :
        { InvoicePdfService::documentName(Invoice(numbered)), InvoicePdfService::documentName(Invoice(draft)),
            PrescriptionPdfService::documentName(Patient(patient)), ReportsPdfService::documentName() })
        EXPECT_TRUE(QCoro::waitFor(printer.print(name, bytes)));

    // A fatal check, because the lines below index the list up to 3.
    ASSERT_EQ(printer.calls().size(), 4);
    EXPECT_EQ(printer.calls()[0].documentName, u"INV-2025-0042.pdf"_s);
    EXPECT_EQ(printer.calls()[1].documentName, u"inv-id-2.pdf"_s);
    EXPECT_EQ(printer.calls()[2].documentName, u"prescription-Imran Ali.pdf"_s);
    EXPECT_EQ(printer.calls()[3].documentName, u"reports-summary.pdf"_s);
    EXPECT_EQ(printer.calls()[3].pdf, bytes);

    // A print that reports false and one that throws are both still recorded, so the count goes
    // from 4 to 6.
    printer.setPrinted(false);
    EXPECT_FALSE(QCoro::waitFor(printer.print(u"a.pdf"_s, bytes)));
    printer.failNext(u"No printer"_s);
    EXPECT_EQ(QCoro::waitFor(failureOf(printer.print(u"b.pdf"_s, bytes))), u"No printer"_s);
    EXPECT_EQ(printer.calls().size(), 6);
}

TEST(QtPrintService, RendersEveryPageAtTheDocumentsOwnSize)
{
    QTemporaryDir folder;
    for (const QByteArray &document : { twoA4PagesAndLines(), roll() }) {
        const PdfReader source(document);
        const QString output = folder.filePath(u"out.pdf"_s);
        {
            // The inner scope destroys the printer before the output is opened below, so the file
            // is complete when it is read.
            QPrinter printer;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            // Letter matches neither document. The sizes can agree with the source only if
            // renderPages sets the page size itself.
            printer.setPageSize(QPageSize(QPageSize::Letter));
            QtPrintService::renderPages(document, printer);
        }
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PdfReader printed(file.readAll());
        // Fatal on a mismatch, since the loop uses the same page index for both documents.
        ASSERT_EQ(printed.pageCount(), source.pageCount());
        for (int page = 0; page < printed.pageCount(); ++page) {
            SCOPED_TRACE(page);
            // Sizes are in points, and one point of difference is allowed for rounding on the way
            // through the printer.
            EXPECT_NEAR(printed.pageSize(page).width(), source.pageSize(page).width(), 1);
            EXPECT_NEAR(printed.pageSize(page).height(), source.pageSize(page).height(), 1);
            // An opaque white page with the text where the source has it.
            EXPECT_GT(printed.colorAt(page, QPointF(2, 2)).lightness(), 250);
            // Lightness alone would not show a transparent page, so the alpha is checked as well.
            EXPECT_EQ(printed.colorAt(page, QPointF(2, 2)).alpha(), 255);
            // The box comes from the source and the dark samples from the printed page, so text
            // that was moved or scaled would miss it. Each source page must hold at least one word
            // for front() to be valid.
            const QRectF firstWord = source.words(page).front().box;
            EXPECT_GT(printed.darkSamples(page, firstWord), 5);
        }
    }
}

TEST(QtPrintService, RefusesBytesThatAreNoPdf)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QTemporaryDir().filePath(u"x.pdf"_s));
    // Called directly, the renderer throws. Through the service below, the same bytes must fail
    // with a message fit for the user.
    EXPECT_THROW(QtPrintService::renderPages("not a pdf", printer), AppException);
    QtPrintService service;
    EXPECT_EQ(QCoro::waitFor(failureOf(service.print(u"x.pdf"_s, "not a pdf"))),
        u"The document could not be read for printing."_s);
    // Unreadable bytes are refused without leaving a dialog open for the user to answer.
    EXPECT_EQ(openPrintDialog(), nullptr);
}

TEST(QtPrintService, SuggestedFileNameStaysInsideItsFolder)
{
    // Separators, reserved characters and the line feed each become one underscore, so the ?" in
    // the fifth case gives two. Dots at the start are dropped, which turns ..\boot.ini into
    // _boot.ini, while dots further in stay. A name with nothing left, such as "..", becomes
    // document.pdf.
    const std::pair<QString, QString> cases[] = {
        { u"INV-2025-0042.pdf"_s, u"INV-2025-0042.pdf"_s },
        { u"prescription-Imran Ali.pdf"_s, u"prescription-Imran Ali.pdf"_s },
        { u"prescription-../../etc/passwd.pdf"_s, u"prescription-.._.._etc_passwd.pdf"_s },
        { u"..\\boot.ini"_s, u"_boot.ini"_s },
        { u"a:b*c?\"d<e>f|g\n.pdf"_s, u"a_b_c__d_e_f_g_.pdf"_s },
        { u".."_s, u"document.pdf"_s },
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(QtPrintService::safeFileName(name), safe) << name.toStdString();
}

// Runs the service against a real print dialog with a temporary folder for its output. A skip or a
// failed assertion in SetUp keeps the test body from running.
class QtPrintDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QPrinterInfo::availablePrinters().isEmpty())
            GTEST_SKIP() << "a printer is installed; the dialog would not offer a file";
        ASSERT_TRUE(_folder.isValid());
    }
    QTemporaryDir _folder;
};

TEST_F(QtPrintDialogTest, DismissingTheDialogPrintsNothing)
{
    QtPrintService service(_folder.path());
    // The spy is attached before printing starts, so the signal cannot be missed.
    QSignalSpy finished(&service, &QtPrintService::finished);
    service.printDocument(u"INV-1.pdf"_s, roll());
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();

    // The dialog's answer arrives through the event loop.
    ASSERT_TRUE(finished.wait(test::patienceMs));
    // Dismissal is an ordinary outcome: it is reported as false, and the folder must stay empty.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_TRUE(QDir(_folder.path()).isEmpty());
}

TEST_F(QtPrintDialogTest, WithoutAPrinterTheDocumentIsSavedAsBuiltUnderItsName)
{
    const QByteArray document = twoA4PagesAndLines();
    QtPrintService service(_folder.path());
    // The task runs as far as the open dialog before print returns, which is why the dialog can be
    // looked up on the next line.
    auto printing = service.print(u"prescription-Imran Ali.pdf"_s, document);
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->printer()->docName(), u"prescription-Imran Ali.pdf"_s);
    // The answer is given before waitFor, which would otherwise block on an open dialog.
    dialog->accept();

    EXPECT_TRUE(QCoro::waitFor(std::move(printing)));
    QFile saved(_folder.filePath(u"prescription-Imran Ali.pdf"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Byte equality shows that the original PDF is written out and not rendered again through the
    // printer, which would produce different bytes.
    EXPECT_EQ(saved.readAll(), document);
}

} // namespace
