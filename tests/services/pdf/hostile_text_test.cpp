/*
 * Builds documents from texts that carry a Unicode direction control and reads the finished PDFs
 * back as text. A table pairs each document's builder with the words that must come out in reading
 * order, and one test runs every builder with every control. The other two tests follow the
 * document's name instead: first as a cleaned string, then through the print dialog to a saved
 * file.
 */
#include "pdf_reader.h"
#include "pdf_samples.h"

#include "core/errors/app_exception.h"
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/prescription_pdf_service.h"
#include "services/pdf/qt_print_service.h"
#include "services/pdf/reports_pdf_service.h"

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using namespace tovira::test;

namespace {

// Each character that turns what follows it: the right-to-left override would print
// "After meals end" as "dne slaem retfA".
const QString directionControls[] = { u"\u202A"_s, u"\u202B"_s, u"\u202C"_s, u"\u202D"_s, u"\u202E"_s,
    u"\u2066"_s, u"\u2067"_s, u"\u2068"_s, u"\u2069"_s };

QString turned(const QString &control, const QString &text)
{
    // The control is put in front and never closed, so an override or embedding would reach to the
    // end of the text.
    return control + text;
}

struct Printed
{
    const char *document;
    // Called inside the test, once for each control, so no PDF is made while the program's static
    // data is set up.
    std::function<QByteArray(const QString &control)> build;
    // Pieces of text looked up in the whole document, written without the control.
    QStringList expected;
};

const std::vector<Printed> printed = {
    { "prescription A4",
        [](const QString &c) {
            Patient::Fields who {
                .id = u"p-1"_s, .fullName = turned(c, u"Imran Ali"_s), .mobile = u"03001234567"_s
            };
            // The doctor's name is passed without its title but expected as "Dr. Sana Malik", so
            // here the control falls in the middle of a printed phrase rather than at its start.
            return PrescriptionPdfService::buildA4(clinic, turned(c, u"Sana Malik"_s), Patient(who),
                prescriptionOf({ prescriptionLine(turned(c, u"Panadol"_s),
                                   [&](PrescriptionItem::Fields &f) {
                                       f.instructions = turned(c, u"After meals end"_s);
                                   }) },
                    printedAt, turned(c, u"Rest at home"_s)),
                printedAt);
        },
        { u"Imran Ali"_s, u"Dr. Sana Malik"_s, u"Panadol"_s, u"After meals end"_s, u"Rest at home"_s } },
    { "prescription roll",
        [](const QString &c) {
            Patient::Fields who {
                .id = u"p-1"_s, .fullName = turned(c, u"Imran Ali"_s), .mobile = u"03001234567"_s
            };
            return PrescriptionPdfService::buildThermalReceipt(clinic, std::nullopt, Patient(who),
                prescriptionOf({ prescriptionLine(u"Panadol"_s,
                                   [&](PrescriptionItem::Fields &f) {
                                       f.instructions = turned(c, u"After meals end"_s);
                                   }) },
                    printedAt),
                printedAt);
        },
        { u"Patient: Imran Ali"_s, u"After meals end"_s } },
    { "invoice A4",
        [](const QString &c) {
            return InvoicePdfService::buildA4(
                invoiceOf({ invoiceItem(turned(c, u"Blood test"_s), 1, 1500) }, printedAt,
                    [&](Invoice::Fields &f) {
                        f.patientName = turned(c, u"Ayesha Khan"_s);
                        f.notes = turned(c, u"Paid in cash"_s);
                        // The status carries the control too, and must still print as PAID in
                        // capitals.
                        f.status = turned(c, u"paid"_s);
                    }),
                clinic, printedAt);
        },
        { u"Ayesha Khan"_s, u"Blood test"_s, u"Paid in cash"_s, u"PAID"_s } },
    { "invoice roll",
        [](const QString &c) {
            return InvoicePdfService::buildThermalReceipt(
                invoiceOf({ invoiceItem(turned(c, u"Blood test"_s), 1, 1500) }, printedAt,
                    [&](Invoice::Fields &f) { f.patientName = turned(c, u"Ayesha Khan"_s); }),
                clinic, printedAt);
        },
        { u"Patient: Ayesha Khan"_s, u"Blood test"_s } },
    { "reports summary",
        [](const QString &c) {
            ReportsSummary::Fields fields;
            fields.start = DateTime::localMidnight(QDate(2025, 3, 1));
            fields.end = DateTime::localMidnight(QDate(2025, 4, 1));
            fields.totalExpenses = 900;
            // The category's name is the user's text; its 900 makes up the whole of the total
            // above.
            fields.expensesByCategory = { { turned(c, u"Staff tea"_s), 900.0 } };
            return ReportsPdfService::build(
                turned(c, u"Shifa Clinic"_s), ReportsSummary(std::move(fields)), printedAt);
        },
        { u"Shifa Clinic"_s, u"Staff tea"_s } },
};

// QCoro::waitFor never returns from a task that throws, so the failure is caught in a coroutine.
QCoro::Task<QString> failureOf(QCoro::Task<bool> printing)
{
    try {
        // Awaiting the task rethrows what it threw, which brings the failure into this try block.
        // The task can only be moved, not copied.
        const bool printed = co_await std::move(printing);
        if (!printed)
            co_return u"not printed"_s;
    } catch (const AppException &error) {
        co_return error.message();
    }
    // An empty string means success; a refusal gives "not printed" and an AppException its own
    // message, so a failed comparison in the test shows the cause.
    co_return QString();
}

TEST(HostileTexts, DirectionControlsInUsersTextsPrintNothingReversed)
{
    for (const Printed &document : printed) {
        for (const QString &control : directionControls) {
            // Names the control by its code, as it would be invisible in the output: the override
            // gives 202e in base 16, shown as U+202E.
            SCOPED_TRACE(std::string(document.document) + " with U+"
                + QString::number(control.front().unicode(), 16).toUpper().toStdString());
            const QString text = PdfReader(document.build(control)).allText();
            // The control is a string of one character, so this looks for the planted control
            // alone.
            EXPECT_FALSE(std::any_of(text.cbegin(), text.cend(), [&](QChar c) {
                return control.contains(c);
            })) << "the control itself is not printed";
            for (const QString &expected : document.expected)
                EXPECT_TRUE(text.contains(expected))
                    << expected.toStdString() << " in: " << text.toStdString();
        }
    }
}

TEST(HostileTexts, TheSuggestedFileNameHoldsNoDirectionControlAndFitsTheFileSystem)
{
    const QString longName = u"prescription-"_s + QString(300, u'A') + u".pdf"_s;
    // Two-byte Urdu letters and a four-byte emoji at the cut: it falls between characters.
    const QString longUrdu = u"prescription-"_s + QString(90, u'م') + u"😀😀.pdf"_s;
    struct Case
    {
        QString name;
        QString expected;
    };
    // The third case has 13 bytes of prefix and 4 of ending, which leaves 183 letters within 200
    // bytes. In the fourth, 90 Urdu letters take 180 bytes, 197 with prefix and ending; one emoji
    // more would make 201, so both are dropped whole.
    const Case cases[] = {
        { u"prescription-\u202EImran Ali.pdf"_s, u"prescription-Imran Ali.pdf"_s },
        { u"prescription-\u2067Ali\u2069\u202D.pdf"_s, u"prescription-Ali.pdf"_s },
        { longName, u"prescription-"_s + QString(200 - 13 - 4, u'A') + u".pdf"_s },
        { longUrdu, u"prescription-"_s + QString(90, u'م') + u".pdf"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.left(40).toStdString());
        const QString safe = QtPrintService::safeFileName(c.name);
        EXPECT_EQ(safe.toStdString(), c.expected.toStdString());
        // The limit counts UTF-8 bytes, not characters: the Urdu result is 107 characters long but
        // 197 bytes.
        EXPECT_LE(safe.toUtf8().size(), 200);
    }
}

TEST(HostileTexts, ADocumentWithAThreeHundredCharacterNameIsSaved)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed; the dialog would not offer a file";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray document = PrescriptionPdfService::buildThermalReceipt(clinic, std::nullopt,
        samplePatient(), prescriptionOf({ filledLine(u"Panadol"_s) }, printedAt), printedAt);
    // Both troubles in one name: a control to take out and a length far over the limit.
    const QString name = u"prescription-\u202E"_s + QString(300, u'B') + u".pdf"_s;

    QtPrintService service(folder.path());
    // A QCoro task runs at once up to its first suspension, so the dialog is expected to be open
    // when this call returns, before any event loop has run.
    auto printing = service.print(name, document);
    QPrintDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The service hands out no pointer to its dialog, so it is looked up among the
        // application's windows; hidden ones are passed over.
        if (auto *open = qobject_cast<QPrintDialog *>(widget); open && open->isVisible())
            dialog = open;
    }
    ASSERT_NE(dialog, nullptr);
    // The print job's title must be clean as well, not just the file name.
    EXPECT_FALSE(dialog->printer()->docName().contains(u'\u202E'));
    // Stands for the user's consent. It has to come before the wait below, which would otherwise
    // wait for an answer nobody gives.
    dialog->accept();

    EXPECT_EQ(QCoro::waitFor(failureOf(std::move(printing))), QString());
    const QStringList saved = QDir(folder.path()).entryList(QDir::Files);
    // Stops the test here if nothing was saved, as first() must not be called on an empty list.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_FALSE(saved.first().contains(u'\u202E'));
    EXPECT_TRUE(saved.first().endsWith(u".pdf"_s));
    EXPECT_LE(saved.first().toUtf8().size(), 200);
    QFile file(folder.filePath(saved.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file must hold the very bytes that were handed to the service.
    EXPECT_EQ(file.readAll(), document);
}

} // namespace
