// The first document of a process (font loading included), then the median time to build each
// printed document. Run: build-*/bench/pdf_bench [runs]
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/pdf_samples.h"
#include "services/pdf/prescription_pdf_service.h"
#include "services/pdf/reports_pdf_service.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;

namespace {

// One fixed print time, so the documents carry the same dates in every run.
const DateTime now = test::printedAt;

// Builds an invoice whose total agrees with its lines. Quantities cycle through 2, 3, 4, 1 and
// prices rise by 250, so three lines give 2 * 250 + 3 * 500 + 4 * 750 = 5,000.
Invoice invoiceWith(int lines)
{
    QList<InvoiceItem> items;
    double total = 0;
    for (int i = 1; i <= lines; ++i) {
        items.append(test::invoiceItem(u"Service number %1"_s.arg(i), i % 4 + 1, 250.0 * i));
        total += double(items.last()->quantity) * items.last()->unitPrice;
    }
    return test::invoiceOf(std::move(items), now, [total](Invoice::Fields &f) {
        f.invoiceNumber = u"INV-2025-0042"_s;
        f.totalAmount = total;
        f.status = u"paid"_s;
        f.notes = u"Pay within a week"_s;
        f.diagnosis = u"Seasonal flu"_s;
    });
}

Prescription prescriptionWith(int lines)
{
    QList<PrescriptionItem> items;
    for (int i = 1; i <= lines; ++i)
        items.append(test::filledLine(u"Medicine %1"_s.arg(i)));
    return test::prescriptionOf(std::move(items), now, u"Drink plenty of water"_s);
}

// Times a single call with no warm-up, which suits the first document; a call before it would
// already have loaded the fonts.
double elapsedMs(const std::function<QByteArray()> &build)
{
    QElapsedTimer timer;
    timer.start();
    (void)build();
    return double(timer.nsecsElapsed()) / 1e6;
}

// `runs` must be at least 1, since the median indexes into the times; main sees to that. With an
// even number such as 50, it takes the upper of the two middle values.
double medianMs(int runs, const std::function<QByteArray()> &build)
{
    (void)build(); // caches of this document's layout
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = build();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Checked after the time is taken, and reported on stderr so the message stays out of the
        // table on stdout.
        if (bytes.isEmpty())
            std::fprintf(stderr, "empty document\n");
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin while being
    // constructed. Offscreen needs no display; a value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // atoi gives 0 for text that isn't a number, and the lower bound turns that, as well as a
    // negative count, into 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
    const QString clinic = test::clinic;
    const Patient patient = test::samplePatient(34, u"Male"_s);

    ReportsSummary::Fields summaryFields;
    summaryFields.start = DateTime::localMidnight(QDate(2025, 3, 1));
    summaryFields.end = DateTime::localMidnight(QDate(2025, 4, 1));
    summaryFields.expensesByCategory
        = { { u"Rent"_s, 60000 }, { u"Utilities"_s, 5000 }, { u"Salaries"_s, 120000 } };
    const ReportsSummary summary(summaryFields);

    // The builders capture main's locals by reference and run while those are alive. The sample
    // invoices and prescriptions are made inside them, so that small cost is part of every figure.
    const struct
    {
        const char *name;
        std::function<QByteArray()> build;
    } cases[] = {
        { "invoice A4, 10 lines", [&] { return InvoicePdfService::buildA4(invoiceWith(10), clinic, now); } },
        { "invoice A4, 60 lines", [&] { return InvoicePdfService::buildA4(invoiceWith(60), clinic, now); } },
        { "invoice receipt, 10 lines",
            [&] { return InvoicePdfService::buildThermalReceipt(invoiceWith(10), clinic, now); } },
        { "prescription A4, 5 lines",
            [&] {
                return PrescriptionPdfService::buildA4(
                    clinic, u"Sana Malik"_s, patient, prescriptionWith(5), now);
            } },
        { "prescription receipt, 5 lines",
            [&] {
                return PrescriptionPdfService::buildThermalReceipt(
                    clinic, u"Sana Malik"_s, patient, prescriptionWith(5), now);
            } },
        { "reports summary A4", [&] { return ReportsPdfService::build(clinic, summary, now); } },
    };
    // What the user meets on the first print of a run: the font database filled and the
    // typeface loaded, then the first document laid out.
    const double first = elapsedMs(cases[0].build);
    std::printf(
        "first document of the process (%s, fonts loaded on the way): %.2f ms\n\n", cases[0].name, first);
    std::printf("| document | median ms (%d runs) |\n|---|---|\n", runs);
    // Includes the first case again, now with the fonts loaded, so its median set against the
    // first time shows what the start of a process adds.
    for (const auto &c : cases)
        std::printf("| %s | %.2f |\n", c.name, medianMs(runs, c.build));
    return 0;
}
