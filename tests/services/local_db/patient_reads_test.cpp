/*
 * Checks the database's reads of one patient against the clinic-wide or per-prescription reads
 * they must agree with, on a few rows that the tests write through the fixture's add helpers.
 * Results are taken in two ways: firstOf waits for a query's first value, while a subscription
 * collects the value delivered after each write. The last test looks at how reads run rather than
 * at what they give: statementsOf traces the SQL of a read, planOf asks the engine for the plan of
 * each statement, and the plan text is searched for the expected indexes and for signs of sorting
 * or scanning.
 */
#include "sql_test_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// The helpers place rows a number of whole seconds after this time, so two rows given the same
// second tie and their order rests on the query's own tie-break.
const DateTime base = DateTime::fromSecondsSinceEpoch(1'700'000'000);

/// One patient's reads against the clinic's whole lists, and the indexes that keep them fast.
class PatientReads : public ::testing::Test
{
protected:
    // Only the table argument decides the type of Table; the companion follows from it, so a
    // companion of another table does not compile unless it converts. Writing an id that is
    // already stored updates that row, which the live test uses to rename a patient.
    template<class Table>
    void put(const Table &table, typename Table::Companion changes)
    {
        test::await(db.upsertRow(table, std::move(changes)));
    }

    void addPatient(const QString &id, const QString &name)
    {
        // The id also fills the argument after the name, as these tests never look at that value.
        put(db.patientsTable(), test::patientRow(id, u"c1"_s, name, id, base));
    }

    void addInvoice(const QString &id, const QString &patient, int second, const QString &clinic = u"c1"_s)
    {
        put(db.invoicesTable(),
            InvoicesTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .patientId = patient,
                .issuedAt = base.addSecs(second),
                .updatedAt = base }));
    }

    void addLabReport(const QString &id, const QString &patient, int second, const QString &clinic = u"c1"_s)
    {
        put(db.labReportsTable(),
            LabReportsTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .patientId = patient,
                .reportType = u"CBC"_s,
                .createdAt = base.addSecs(second),
                .updatedAt = base }));
    }

    // Only the visit date moves with the given second; the creation time is the same for each
    // visit, so it cannot supply an order.
    void addVisit(const QString &id, const QString &patient, int second, const QString &clinic = u"c1"_s)
    {
        put(db.visitsTable(),
            VisitsTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .patientId = patient,
                .visitDate = base.addSecs(second),
                .createdAt = base,
                .updatedAt = base }));
    }

    // The patient is p1 even when the visit belongs to someone else. A read that picked
    // prescriptions by their own patient column instead of through the visit would therefore
    // return too many rows, and the visits test would notice.
    void addPrescription(const QString &id, const QString &visit, const QString &clinic = u"c1"_s)
    {
        put(db.prescriptionsTable(),
            PrescriptionsTableCompanion::insert({ .id = id,
                .clinicId = clinic,
                .visitId = visit,
                .patientId = u"p1"_s,
                .prescriptionDate = base,
                .createdAt = base }));
    }

    // Lines all share one creation time, so that column alone cannot tell them apart.
    void addLine(const QString &id, const QString &prescription)
    {
        put(db.prescriptionItemsTable(),
            PrescriptionItemsTableCompanion::insert({ .id = id,
                .clinicId = u"c1"_s,
                .prescriptionId = prescription,
                .medicineNameSnapshot = u"Med "_s + id,
                .createdAt = base }));
    }

    template<class T>
    T firstOf(const LiveQuery<T> &query)
    {
        return test::await(query.first());
    }

    /// The statements that a read prepares and runs, in their order.
    QStringList statementsOf(const std::function<void()> &read)
    {
        // The trace must be set on the connection that the database's own reads use; on another
        // connection it would record nothing of them.
        sqlite3 *handle = test::await(db.openedConnection())->handle();
        QStringList statements;
        // The engine calls this as each statement starts to run. The callback has to be a plain
        // function pointer, so it captures nothing and gets the list through the context argument.
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) {
                // sqlite3_sql gives the text with its placeholders still in it, which planOf can
                // prepare again without the bound values. The text belongs to the statement, so it
                // is copied into a QString here.
                static_cast<QStringList *>(context)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
                return 0;
            },
            &statements);
        // The read has to finish inside this call, as those built on firstOf do; statements run
        // later would be missed.
        read();
        // The trace holds a pointer to the local list, so it is taken off before the list goes out
        // of scope. Left on, the next statement on this connection would write through a dangling
        // pointer.
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        return statements;
    }

    /// The engine's query plan of a statement, one step a line.
    QString planOf(const QString &statement)
    {
        sqlite3 *handle = test::await(db.openedConnection())->handle();
        sqlite3_stmt *explain = nullptr;
        const QByteArray sql = (u"EXPLAIN QUERY PLAN "_s + statement).toUtf8();
        // An ASSERT cannot be used in a function that returns a value. If preparing fails, the
        // statement stays null, the loop below ends at once and finalizing null does nothing, so
        // the result is an empty plan beside the reported error.
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.constData(), -1, &explain, nullptr), SQLITE_OK)
            << sqlite3_errmsg(handle);
        // Parameters stay unbound, since the plan is only described and the statement itself is
        // not run. Column 3 of each row holds the readable text of the step.
        QStringList steps;
        while (sqlite3_step(explain) == SQLITE_ROW)
            steps.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(explain, 3))));
        sqlite3_finalize(explain);
        return steps.join(u'\n');
    }

    // Each test gets a fresh fixture and so its own database, which lets tests reuse ids such as
    // i1. This member must stay above db, which is bound to the database it holds.
    test::QueriesFixture f;
    AppDatabase &db = *f.db;
};

// Takes the way to reach the id as a callable, because joined rows keep it inside a nested invoice
// or report. The order of the rows is kept, so comparing two results compares order as well as
// content.
template<class Row, class Id>
QStringList idsOf(const QList<Row> &rows, Id id)
{
    QStringList ids;
    for (const Row &row : rows)
        ids.append(id(row));
    return ids;
}

TEST_F(PatientReads, InvoicesAndLabReportsOfAPatientAreTheClinicListsRowsInTheirOrder)
{
    addPatient(u"p1"_s, u"Amina"_s);
    addPatient(u"p2"_s, u"Bilal"_s);
    // Interleaved with another patient's, one pair issued in the same second, one row of the
    // patient in another clinic, and one of a patient whose row is not stored.
    addInvoice(u"i1"_s, u"p1"_s, 10);
    addInvoice(u"i2"_s, u"p2"_s, 20);
    addInvoice(u"i3"_s, u"p1"_s, 30);
    addInvoice(u"i4"_s, u"p1"_s, 30);
    addInvoice(u"i5"_s, u"p1"_s, 5);
    addInvoice(u"i6"_s, u"p1"_s, 40, u"c2"_s);
    addInvoice(u"i7"_s, u"gone"_s, 25);
    addLabReport(u"l1"_s, u"p1"_s, 50);
    addLabReport(u"l2"_s, u"p2"_s, 40);
    addLabReport(u"l3"_s, u"p1"_s, 40);
    addLabReport(u"l4"_s, u"p1"_s, 40);
    addLabReport(u"l5"_s, u"p1"_s, 60, u"c2"_s);
    addLabReport(u"l6"_s, u"gone"_s, 45);

    const auto invoiceId = [](const InvoiceWithPatient &row) { return row.invoice.id; };
    const auto reportId = [](const LabReportWithPatient &row) { return row.report.id; };
    // Filtering the clinic's list keeps its order, so for each patient it serves as the expected
    // result, including how the two rows of one second are placed.
    for (const QString &patient : { u"p1"_s, u"p2"_s, u"gone"_s }) {
        SCOPED_TRACE(patient.toStdString());
        QList<InvoiceWithPatient> clinicInvoices;
        for (const InvoiceWithPatient &row : firstOf(db.watchInvoicesWithPatient(u"c1"_s))) {
            if (row.invoice.patientId == patient)
                clinicInvoices.append(row);
        }
        const QList<InvoiceWithPatient> invoices = firstOf(db.watchInvoicesOfPatient(patient, u"c1"_s));
        EXPECT_EQ(idsOf(invoices, invoiceId), idsOf(clinicInvoices, invoiceId));
        for (qsizetype i = 0; i < invoices.size(); ++i) {
            EXPECT_EQ(invoices[i].invoice, clinicInvoices[i].invoice);
            EXPECT_EQ(invoices[i].patientName, clinicInvoices[i].patientName);
        }

        QList<LabReportWithPatient> clinicReports;
        for (const LabReportWithPatient &row : firstOf(db.watchLabReportsWithPatient(u"c1"_s))) {
            if (row.report.patientId == patient)
                clinicReports.append(row);
        }
        const QList<LabReportWithPatient> reports = firstOf(db.watchLabReportsOfPatient(patient, u"c1"_s));
        EXPECT_EQ(idsOf(reports, reportId), idsOf(clinicReports, reportId));
        for (qsizetype i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].report, clinicReports[i].report);
            EXPECT_EQ(reports[i].patientName, clinicReports[i].patientName);
        }
    }
    // A fixed count, so that two equally short lists cannot pass as agreement: i1, i3, i4 and i5
    // count, while i6 belongs to clinic c2.
    EXPECT_EQ(idsOf(firstOf(db.watchInvoicesOfPatient(u"p1"_s, u"c1"_s)), invoiceId).size(), 4);
    // The patient "gone" has no stored row, yet the report l6 must still be listed, under the
    // fallback name. With no rows, value(0) would give a default row and the comparison would fail
    // instead of reading past the end.
    EXPECT_EQ(
        firstOf(db.watchLabReportsOfPatient(u"gone"_s, u"c1"_s)).value(0).patientName, u"Unknown Patient"_s);
}

TEST_F(PatientReads, PrescriptionsOfAPatientsVisitsAreThoseEachVisitReads)
{
    addVisit(u"v1"_s, u"p1"_s, 10);
    addVisit(u"v2"_s, u"p1"_s, 20);
    // This visit gets no prescription and must add nothing to the result.
    addVisit(u"v3"_s, u"p1"_s, 30);
    addVisit(u"other"_s, u"p2"_s, 40);
    addVisit(u"elsewhere"_s, u"p1"_s, 50, u"c2"_s);
    addPrescription(u"r1"_s, u"v1"_s);
    // A visit's prescription is read whatever clinic the prescription row names.
    addPrescription(u"r2"_s, u"v2"_s, u"c2"_s);
    addPrescription(u"r3"_s, u"other"_s);
    // Left out because its visit is in clinic c2: the visit's clinic decides, not the
    // prescription's.
    addPrescription(u"r4"_s, u"elsewhere"_s, u"c2"_s);
    // Lines written out of order and mixed between prescriptions.
    addLine(u"b"_s, u"r1"_s);
    addLine(u"x"_s, u"r3"_s);
    addLine(u"a"_s, u"r1"_s);
    addLine(u"c"_s, u"r2"_s);
    addLine(u"z"_s, u"r4"_s);
    addLine(u"d"_s, u"r1"_s);

    const PatientPrescriptionRows rows = firstOf(db.watchPrescriptionsOfPatientVisits(u"p1"_s, u"c1"_s));
    QStringList prescriptions = idsOf(rows.prescriptions, [](const auto &row) { return row.id; });
    // Sorted because this test sets no order between prescriptions of different visits.
    prescriptions.sort();
    EXPECT_EQ(prescriptions, (QStringList { u"r1"_s, u"r2"_s }));
    // Each prescription's lines in the order its own read gives them.
    for (const QString &prescription : { u"r1"_s, u"r2"_s }) {
        SCOPED_TRACE(prescription.toStdString());
        QList<PrescriptionItemsTableData> own;
        for (const PrescriptionItemsTableData &item : rows.items) {
            if (item.prescriptionId == prescription)
                own.append(item);
        }
        EXPECT_EQ(own, firstOf(db.watchPrescriptionItems(prescription)));
    }
    // The loop above looks only at lines of r1 and r2, so this total catches strays: b, a and d of
    // r1 plus c of r2 make 4, without x of r3 and z of r4.
    EXPECT_EQ(rows.items.size(), 4);
    EXPECT_TRUE(firstOf(db.watchPrescriptionsOfPatientVisits(u"p1"_s, u"c3"_s)).prescriptions.isEmpty());
}

TEST_F(PatientReads, LiveReadsOfAPatientFollowWritesOfTheirTables)
{
    addPatient(u"p1"_s, u"Amina"_s);
    addVisit(u"v1"_s, u"p1"_s, 10);
    // Declared before the subscriptions, whose callbacks refer to these lists, so that the lists
    // are destroyed after them.
    QList<qsizetype> lines;
    QStringList invoiceNames;
    const Subscription prescriptions
        = db.watchPrescriptionsOfPatientVisits(u"p1"_s, u"c1"_s)
              .listen([&](const PatientPrescriptionRows &rows) { lines.append(rows.items.size()); });
    const Subscription invoices
        = db.watchInvoicesOfPatient(u"p1"_s, u"c1"_s).listen([&](const QList<InvoiceWithPatient> &rows) {
              invoiceNames.append(rows.value(0).patientName);
          });
    // Events are drained here for the opening delivery and again after each write, so that a
    // write's delivery arrives before the next write is made.
    test::drainEvents();
    addPrescription(u"r1"_s, u"v1"_s);
    test::drainEvents();
    addLine(u"a"_s, u"r1"_s);
    test::drainEvents();
    addInvoice(u"i1"_s, u"p1"_s, 10);
    test::drainEvents();
    addPatient(u"p1"_s, u"Amina Malik"_s);
    test::drainEvents();
    // The exact lengths also show which writes stay silent. The prescription re-delivers with no
    // lines yet and the line raises the count to 1, while the invoice and the rename add nothing
    // here; likewise the first two writes add nothing to the invoice names.
    EXPECT_EQ(lines, (QList<qsizetype> { 0, 0, 1 }));
    EXPECT_EQ(invoiceNames, (QStringList { QString(), u"Amina"_s, u"Amina Malik"_s }));
}

TEST_F(PatientReads, InvoiceTotalsByStatusSumTheClinicsInvoices)
{
    const struct
    {
        QString id;
        QString status;
        double total;
        QString clinic;
    } invoices[] = {
        { u"i1"_s, u"paid"_s, 1500.0, u"c1"_s },
        { u"i2"_s, u"paid"_s, 250.5, u"c1"_s },
        { u"i3"_s, u"pending"_s, 100.0, u"c1"_s },
        { u"i4"_s, u"refunded"_s, 40.0, u"c1"_s },
        { u"i5"_s, u"cancelled"_s, 999.0, u"c1"_s },
        { u"i6"_s, u"paid"_s, 7000.0, u"c2"_s },
    };
    for (const auto &invoice : invoices) {
        auto row = InvoicesTableCompanion::insert({ .id = invoice.id,
            .clinicId = invoice.clinic,
            .patientId = u"p1"_s,
            .issuedAt = base,
            .updatedAt = base });
        row.status = invoice.status;
        row.totalAmount = invoice.total;
        put(db.invoicesTable(), row);
    }
    // Paid is 1500 + 250.5 = 1750.5, without the 7000 of clinic c2. The list comparison also fixes
    // the order by status name, which differs from the order of writing, and the amounts are exact
    // in binary, so plain equality holds.
    EXPECT_EQ(firstOf(db.watchInvoiceTotalsByStatus(u"c1"_s)),
        (QList<std::pair<QString, double>> { { u"cancelled"_s, 999.0 }, { u"paid"_s, 1750.5 },
            { u"pending"_s, 100.0 }, { u"refunded"_s, 40.0 } }));
    EXPECT_TRUE(firstOf(db.watchInvoiceTotalsByStatus(u"c3"_s)).isEmpty());
}

// Each statement of the patient pages and the clinic's whole lists walks its index in the
// list's order: none scans its table or sorts its rows.
TEST_F(PatientReads, EachReadWalksItsIndex)
{
    // The cases capture these by reference, so they must outlive the array.
    const QString p = u"p1"_s;
    const QString c = u"c1"_s;
    // No rows are stored for this test: only the plans matter, and a read that finds nothing still
    // runs its statement. A case with several indexes needs each of them somewhere in its joined
    // plans.
    const struct
    {
        const char *read;
        std::function<void()> run;
        QStringList indexes;
    } cases[] = {
        { "visit's prescription", [&] { firstOf(db.watchPrescriptionByVisitId(u"v1"_s)); },
            { u"prescriptions_table_visit"_s } },
        { "prescription's lines", [&] { firstOf(db.watchPrescriptionItems(u"r1"_s)); },
            { u"prescription_items_table_prescription_order"_s } },
        { "patient's prescriptions and lines", [&] { firstOf(db.watchPrescriptionsOfPatientVisits(p, c)); },
            { u"visits_table_patient_date"_s, u"prescriptions_table_visit"_s,
                u"prescription_items_table_prescription_order"_s } },
        { "patient's visits", [&] { firstOf(db.watchVisitsForPatient(p, c)); },
            { u"visits_table_patient_date"_s } },
        { "patient's invoices", [&] { firstOf(db.watchInvoicesOfPatient(p, c)); },
            { u"invoices_table_patient_issued"_s } },
        { "patient's lab reports", [&] { firstOf(db.watchLabReportsOfPatient(p, c)); },
            { u"lab_reports_table_patient_created"_s } },
        { "clinic's invoices", [&] { firstOf(db.watchInvoicesWithPatient(c)); },
            { u"invoices_table_clinic_issued"_s } },
        { "clinic's lab reports", [&] { firstOf(db.watchLabReportsWithPatient(c)); },
            { u"lab_reports_table_clinic_created"_s } },
        { "clinic's appointments", [&] { firstOf(db.watchAppointmentsWithPatient(c)); },
            { u"appointments_table_clinic_scheduled"_s } },
        { "invoice totals", [&] { firstOf(db.watchInvoiceTotalsByStatus(c)); },
            { u"invoices_table_clinic_status_issued"_s } },
    };
    for (const auto &read : cases) {
        SCOPED_TRACE(read.read);
        const QStringList statements = statementsOf(read.run);
        // With nothing traced, the checks against sorting and scanning below would pass on an
        // empty text.
        ASSERT_FALSE(statements.isEmpty());
        QString plans;
        for (const QString &statement : statements)
            plans += planOf(statement) + u'\n';
        // Prints the whole plan beside a failed check.
        SCOPED_TRACE(plans.toStdString());
        // The space after the name keeps a longer index name with the same beginning from
        // matching. It also asks for a constraint after the name, as in "INDEX
        // visits_table_patient_date (...)"; a walk of the whole index ends its step at the name
        // and would not match.
        for (const QString &index : read.indexes)
            EXPECT_TRUE(plans.contains(u"INDEX "_s + index + u' ')) << index.toStdString();
        // The engine reports this step when it has to sort or group rows itself because no index
        // delivers them in order.
        EXPECT_FALSE(plans.contains(u"TEMP B-TREE"_s));
        // Every table is reached through an index (the joined patient by its key).
        for (const QString &step : plans.split(u'\n', Qt::SkipEmptyParts)) {
            // A SCAN step visits every entry; it is accepted only when it goes through an index,
            // while SEARCH steps need no check here.
            if (step.startsWith(u"SCAN "_s)) {
                EXPECT_TRUE(step.contains(u" INDEX "_s)) << step.toStdString();
            }
        }
    }
}

} // namespace
} // namespace tovira
