/*
 * Builds the lists and single records that the clinic's screens show, mostly as live queries. A
 * method takes its table descriptions, filters by clinic or by the parent record, sets the order
 * and then chooses how to read: watched whole, watched in pages, or read once. Lists with a
 * patient's name go through a left join, so a row stays when its patient has no local row. The
 * helpers keep the whole and the paged form of a list on the same filter, join and conversion.
 */
#include "services/local_db/app_database.h"

#include "services/local_db/patient_search_index.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Stands in for the name when the left join finds no patient.
const QString unknownPatient = u"Unknown Patient"_s;

/// A typed search as it is looked up: trimmed, and without NUL, which no stored text holds
/// and which would end the text early for the patient index.
QString searchedText(QString search)
{
    // NUL goes first because trimming does not take it for a space: "ali", a space and a NUL would
    // otherwise keep the space at the end.
    search.remove(QChar(u'\0'));
    return search.trimmed();
}

/// The database's default LIKE with the typed text as it is: "%" and "_" stay wildcards.
QString containsPattern(const QString &trimmed)
{
    // "ali" becomes "%ali%" and matches anywhere in the text. An empty search would become "%%"
    // and match any text, so the callers test for empty first.
    return u'%' + trimmed + u'%';
}

// The joined lists read of the patient only what they show, not the whole patient row.
enum PatientText { FullName, Mobile };

// The columns must stand in the order of `PatientText`, whose values are used as indexes into the
// texts read.
JoinedTexts<2> patientNameAndMobile(const PatientsTableDescription &patients)
{
    return JoinedTexts<2>(patients, { patients.fullName(), patients.mobile() });
}

// Holds the name alone, so `FullName` is the one valid index into its result.
JoinedTexts<1> patientNameOnly(const PatientsTableDescription &patients)
{
    return JoinedTexts<1>(patients, { patients.fullName() });
}

/// The lines of an invoice or prescription in the order they were entered: a line made here is
/// stamped as it is added; the lines of one insert on the server share its time, and the
/// server's count at their insert orders them.
template<class Query, class Table>
Query inLineOrder(const Query &query, const Table &lines)
{
    // These orderings are added after those the query already has, so an earlier one stays the
    // leading order.
    return query.orderBy(lines.createdAt()).orderBy(lines.lineSeq());
}

// Serves both widths of joined texts, since the name is at index 0 in each.
template<std::size_t N>
QString patientName(const std::optional<std::array<QString, N>> &patient)
{
    return patient ? (*patient)[FullName] : unknownPatient;
}

/// The rows of one patient in the clinic: the patient's index serves, the clinic is checked on
/// each of the patient's rows (the clinic's index would walk all of the clinic's rows).
SqlExpression ofPatientInClinic(const ColumnDescription &patientColumn, const QString &patientId,
    const ColumnDescription &clinicColumn, const QString &clinicId)
{
    return columnEquals(patientColumn, patientId) && columnEqualsUnindexed(clinicColumn, clinicId);
}

/// column IN (SELECT selected FROM table WHERE filter)
SqlExpression columnInSelect(const ColumnDescription &column, const TableDescription &table,
    const ColumnDescription &selected, const SqlExpression &filter)
{
    // The text carries placeholders and the values stay in the filter's arguments, in their order.
    // The result is an expression like any other and can itself be the filter of a further IN, as
    // the prescription lines below use it.
    return SqlExpression(column.qualifiedName() + u" IN (SELECT "_s + selected.qualifiedName() + u" FROM "_s
            + table.fromClause() + u" WHERE "_s + filter.sql() + u')',
        filter.arguments());
}

/// A query's followed list read a page at a time; its last ordering column is its key.
template<class Query>
auto pagedList(const Query &query)
{
    // The query must have its full ordering before it comes here. The callers put the row's id
    // last, which tells apart rows that share a date or a name.
    auto source = query.followed();
    Q_ASSERT(source);
    return PagedLiveQuery(std::move(*source));
}

} // namespace

// Without a search the list is the twenty newest patients. A search has no such limit and gives
// the clinic's matches, newest first.
LiveQuery<QList<PatientsTableData>> AppDatabase::watchPatients(QString clinicId, QString search)
{
    const auto &t = patientsTable();
    const QString trimmed = searchedText(std::move(search));
    if (trimmed.isEmpty()) {
        return select(t)
            .where(columnEquals(t.clinicId(), clinicId))
            .orderBy(t.createdAt(), SortOrder::Descending)
            .limit(20)
            .watch();
    }
    const QString pattern = containsPattern(trimmed);
    // One matching field is enough. A field that is NULL gives no match by itself but does not
    // spoil a match in another.
    const auto matches = columnLike(t.fullName(), pattern) || columnLike(t.mobile(), pattern)
        || columnLike(t.patientNumber(), pattern) || columnLike(t.cnic(), pattern);
    // Both conditions are needed: the index must be usable in this file, and the typed text must
    // be one it can serve. Otherwise the plain filter below does the work.
    if (_patientSearchIndexed && PatientSearchIndex::serves(trimmed)) {
        // The trigram index narrows the rows the same filter runs over; the result is unchanged.
        auto search = std::make_shared<const PatientSearchIndex::Search>(t, clinicId, trimmed, matches);
        // The search is prepared once and shared with the reading function, so a repeated run uses
        // the same one.
        return LiveQuery<QList<PatientsTableData>>::reading(this, { t.actualTableName() },
            [search](SqlConnection &connection) { return search->run(connection); });
    }
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId) && matches)
        .orderBy(t.createdAt(), SortOrder::Descending)
        .watch();
}

// The same list as `watchPatients`, read in pages. The index comes in here as one more condition
// on the query and not as a search object, because paging needs a query it can order and follow.
PagedLiveQuery<PatientsTableData> AppDatabase::pagePatients(QString clinicId, QString search)
{
    const auto &t = patientsTable();
    const QString trimmed = search.trimmed();
    auto query = select(t).where(columnEquals(t.clinicId(), clinicId));
    if (trimmed.isEmpty()) {
        query = query.limit(20);
    } else {
        const QString pattern = containsPattern(trimmed);
        // This second `where` narrows the clinic filter set above; it does not replace it.
        query = query.where(columnLike(t.fullName(), pattern) || columnLike(t.mobile(), pattern)
            || columnLike(t.patientNumber(), pattern) || columnLike(t.cnic(), pattern));
        // The trigram index narrows the rows the same filter runs over; the result is unchanged.
        if (_patientSearchIndexed && PatientSearchIndex::serves(trimmed))
            query = query.where(PatientSearchIndex::candidates(t, trimmed));
    }
    // Patients with the same creation time are told apart by id, in the same descending direction.
    return pagedList(
        query.orderBy(t.createdAt(), SortOrder::Descending).orderBy(t.id(), SortOrder::Descending));
}

// The clinic is part of the lookup, so an id that belongs to another clinic gives an empty result.
LiveQuery<std::optional<PatientsTableData>> AppDatabase::watchPatientById(QString id, QString clinicId)
{
    const auto &t = patientsTable();
    return select(t)
        .where(columnEquals(t.id(), id) && columnEquals(t.clinicId(), clinicId))
        .watchSingleOrNull();
}

// Tells whether the clinic already has a patient with this mobile or this cnic. The mobile is
// looked up first and a match ends the work. One row settles each question, hence the limit of 1.
// The values are compared as passed in, without trimming or reformatting here.
QCoro::Task<bool> AppDatabase::patientDuplicateExists(
    QString clinicId, std::optional<QString> cnic, QString mobile)
{
    const auto &t = patientsTable();
    const auto inClinic = columnEquals(t.clinicId(), clinicId);
    auto byMobile = select(t).where(inClinic && columnEquals(t.mobile(), mobile)).limit(1).get();
    const auto mobileMatches = co_await std::move(byMobile);
    if (!mobileMatches.isEmpty())
        co_return true;
    // A missing or empty value is not looked up, as patients stored with an empty one would
    // otherwise count as duplicates of each other.
    if (!cnic || cnic->isEmpty())
        co_return false;
    auto byCnic = select(t).where(inClinic && columnEquals(t.cnic(), *cnic)).limit(1).get();
    co_return !(co_await std::move(byCnic)).isEmpty();
}

LiveQuery<QList<VisitsTableData>> AppDatabase::watchVisitsForPatient(QString patientId, QString clinicId)
{
    const auto &t = visitsTable();
    return select(t)
        .where(ofPatientInClinic(t.patientId(), patientId, t.clinicId(), clinicId))
        .orderBy(t.visitDate(), SortOrder::Descending)
        .watch();
}

// Looked up by the visit alone, without a clinic, and gives an empty result for a visit without a
// prescription.
QCoro::Task<std::optional<PrescriptionsTableData>> AppDatabase::getPrescriptionByVisitId(QString visitId)
{
    const auto &t = prescriptionsTable();
    return select(t).where(columnEquals(t.visitId(), visitId)).getSingleOrNull();
}

LiveQuery<std::optional<PrescriptionsTableData>> AppDatabase::watchPrescriptionByVisitId(QString visitId)
{
    const auto &t = prescriptionsTable();
    return select(t).where(columnEquals(t.visitId(), visitId)).watchSingleOrNull();
}

LiveQuery<QList<PrescriptionItemsTableData>> AppDatabase::watchPrescriptionItems(QString prescriptionId)
{
    const auto &t = prescriptionItemsTable();
    return inLineOrder(select(t).where(columnEquals(t.prescriptionId(), prescriptionId)), t).watch();
}

// Gives two separate lists, prescriptions and lines, for all of the patient's visits in the
// clinic. They are not joined, so a prescription without lines is still there, and the lines are
// matched to it by their prescription id.
LiveQuery<PatientPrescriptionRows> AppDatabase::watchPrescriptionsOfPatientVisits(
    QString patientId, QString clinicId)
{
    const auto &visits = visitsTable();
    const auto &prescriptions = prescriptionsTable();
    const auto &items = prescriptionItemsTable();
    // Chosen through the visits, since the patient and the clinic are checked on the visit's row.
    // The same condition picks the prescriptions and, one level deeper, the lines.
    const auto ofPatientVisits = columnInSelect(prescriptions.visitId(), visits, visits.id(),
        ofPatientInClinic(visits.patientId(), patientId, visits.clinicId(), clinicId));
    // No order is set, so the prescriptions' sequence must not be relied on.
    const auto prescriptionsRead = select(prescriptions).where(ofPatientVisits);
    // By prescription first, so that the lines come in their index's order, unsorted.
    const auto itemsRead = inLineOrder(
        select(items)
            .where(columnInSelect(items.prescriptionId(), prescriptions, prescriptions.id(), ofPatientVisits))
            .orderBy(items.prescriptionId()),
        items);
    // Both statements read one snapshot (a read runs in one transaction), so the lines are those
    // of exactly the prescriptions read.
    return LiveQuery<PatientPrescriptionRows>::reading(this,
        { visits.actualTableName(), prescriptions.actualTableName(), items.actualTableName() },
        [prescriptionsRead, itemsRead](SqlConnection &connection) {
            // Both queries were built outside and are only run here. The visits are among the
            // followed tables although none is returned, because a changed visit can change which
            // prescriptions belong to the patient.
            return PatientPrescriptionRows { prescriptionsRead.readOn(connection), itemsRead.readOn(connection) };
        });
}

LiveQuery<QList<MedicinesTableData>> AppDatabase::watchMedicines(QString clinicId)
{
    const auto &t = medicinesTable();
    return select(t).where(columnEquals(t.clinicId(), clinicId)).orderBy(t.medicineName()).watch();
}

// Two medicines may share a name, so the id follows it as the key that pages continue from.
PagedLiveQuery<MedicinesTableData> AppDatabase::pageMedicines(QString clinicId)
{
    const auto &t = medicinesTable();
    return pagedList(
        select(t).where(columnEquals(t.clinicId(), clinicId)).orderBy(t.medicineName()).orderBy(t.id()));
}

// Offers active medicines, at most twenty by name. An empty search leaves out the name condition
// and gives the first twenty.
LiveQuery<QList<MedicinesTableData>> AppDatabase::watchMedicineSearch(QString clinicId, QString search)
{
    const auto &t = medicinesTable();
    const QString trimmed = searchedText(std::move(search));
    auto query = select(t).where(columnEquals(t.clinicId(), clinicId) && columnEquals(t.isActive(), true));
    if (!trimmed.isEmpty())
        query = query.where(columnLike(t.medicineName(), containsPattern(trimmed)));
    return query.orderBy(t.medicineName()).limit(20).watch();
}

// The fifty latest by dispensing time; older ones drop out as new ones arrive.
LiveQuery<QList<MedicineDispensesTableData>> AppDatabase::watchRecentDispenses(QString clinicId)
{
    const auto &t = medicineDispensesTable();
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId))
        .orderBy(t.dispensedAt(), SortOrder::Descending)
        .limit(50)
        .watch();
}

LiveQuery<QList<DoctorsTableData>> AppDatabase::watchDoctors(QString clinicId)
{
    const auto &t = doctorsTable();
    return select(t).where(columnEquals(t.clinicId(), clinicId)).orderBy(t.fullName()).watch();
}

// Leaves out the inactive doctors that `watchDoctors` includes; the order is the same.
LiveQuery<QList<DoctorsTableData>> AppDatabase::watchActiveDoctors(QString clinicId)
{
    const auto &t = doctorsTable();
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId) && columnEquals(t.isActive(), true))
        .orderBy(t.fullName())
        .watch();
}

LiveQuery<QList<ExpensesTableData>> AppDatabase::watchExpenses(QString clinicId)
{
    const auto &t = expensesTable();
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId))
        .orderBy(t.expenseDate(), SortOrder::Descending)
        .watch();
}

LiveQuery<QList<InvoiceItemsTableData>> AppDatabase::watchInvoiceItems(QString invoiceId)
{
    const auto &t = invoiceItemsTable();
    return inLineOrder(select(t).where(columnEquals(t.invoiceId(), invoiceId)), t).watch();
}

namespace {

// Takes the row's main record by moving it, so the row is spent afterwards. The mobile is absent
// when no patient was joined, and the name then becomes the fixed text.
template<class Row>
AppointmentWithPatient appointmentWithPatient(Row &&row)
{
    std::optional<QString> mobile = row.joined ? std::optional((*row.joined)[Mobile]) : std::nullopt;
    QString name = patientName(row.joined);
    return { std::move(row.main), std::move(mobile), std::move(name) };
}

// The loop takes the rows by plain reference and not const, so that their records can be moved out
// instead of copied.
template<class Rows>
QList<AppointmentWithPatient> appointmentsWithPatient(Rows &&rows)
{
    QList<AppointmentWithPatient> result;
    result.reserve(rows.size());
    for (auto &row : rows)
        result.append(appointmentWithPatient(std::move(row)));
    return result;
}

} // namespace

// The clinic's appointments of any date, earliest first. Rows are converted through the same
// function as in the paged and the coming-days lists.
LiveQuery<QList<AppointmentWithPatient>> AppDatabase::watchAppointmentsWithPatient(QString clinicId)
{
    const auto &t = appointmentsTable();
    const auto &patients = patientsTable();
    return LeftJoinQuery(this, t, patientNameAndMobile(patients), patients.id(), t.patientId())
        .where(columnEquals(t.clinicId(), clinicId))
        .orderBy(t.scheduledAt())
        .watchConverted([](auto &&row) { return appointmentWithPatient(std::move(row)); });
}

// The id after the scheduled time separates appointments set for the same moment.
PagedLiveQuery<AppointmentWithPatient> AppDatabase::pageAppointmentsWithPatient(QString clinicId)
{
    const auto &t = appointmentsTable();
    const auto &patients = patientsTable();
    return pagedList(LeftJoinQuery(this, t, patientNameAndMobile(patients), patients.id(), t.patientId())
                         .where(columnEquals(t.clinicId(), clinicId))
                         .orderBy(t.scheduledAt())
                         .orderBy(t.id()))
        .mapEach([](auto &&row) { return appointmentWithPatient(std::move(row)); });
}

// Today is the first of the days: on the 10th, 7 days cover the 10th to the 16th and end before
// midnight of the 17th. The patients table is followed too, so a changed name or mobile refreshes
// the list.
LiveQuery<QList<AppointmentWithPatient>> AppDatabase::watchAppointmentsOfComingDays(
    QString clinicId, int days)
{
    // A range of the (clinic, scheduled) index; the bounds are taken again at every run, as the
    // clock may have passed midnight since the last one.
    return LiveQuery<QList<AppointmentWithPatient>>(this,
        { appointmentsTable().actualTableName(), patientsTable().actualTableName() }, [this, clinicId, days] {
            const auto &t = appointmentsTable();
            const auto &patients = patientsTable();
            // The date is read once per run and both bounds come from it, so they cannot fall on
            // two sides of a midnight.
            const QDate today = clock().now().localDate();
            const auto query
                = LeftJoinQuery(this, t, patientNameAndMobile(patients), patients.id(), t.patientId())
                      .where(columnEquals(t.clinicId(), clinicId)
                          && columnAtLeast(t.scheduledAt(), DateTime::localMidnight(today))
                          && columnBelow(t.scheduledAt(), DateTime::localMidnight(today.addDays(days))))
                      .orderBy(t.scheduledAt());
            // The finished query is copied into the reading function, which runs it and converts
            // the rows in the same step.
            return readAway<QList<AppointmentWithPatient>>([query](SqlConnection &connection) {
                return appointmentsWithPatient(query.readOn(connection));
            });
        });
}

namespace {

// Stops before the choice of reading, so the watched and the paged lists share one join and order.
// The paged one can still add its key, which then comes after the issue time.
auto invoicesQuery(AppDatabase *database, const SqlExpression &filter)
{
    const auto &t = database->invoicesTable();
    const auto &patients = database->patientsTable();
    return LeftJoinQuery(database, t, patientNameOnly(patients), patients.id(), t.patientId())
        .where(filter)
        .orderBy(t.issuedAt(), SortOrder::Descending);
}

// The main record is moved out of the row; the name comes from the joined part, which that move
// leaves alone.
template<class Row>
InvoiceWithPatient invoiceWithPatient(Row &&row)
{
    return InvoiceWithPatient { std::move(row.main), patientName(row.joined) };
}

// The watched form, shared by the clinic's list and the patient's list, which differ in their
// filter alone.
LiveQuery<QList<InvoiceWithPatient>> invoicesWithPatient(AppDatabase *database, const SqlExpression &filter)
{
    return invoicesQuery(database, filter).watchConverted([](auto &&row) {
        return invoiceWithPatient(std::move(row));
    });
}

// The counterpart of `invoicesQuery` for lab reports, ordered by creation time, newest first.
auto labReportsQuery(AppDatabase *database, const SqlExpression &filter)
{
    const auto &t = database->labReportsTable();
    const auto &patients = database->patientsTable();
    return LeftJoinQuery(database, t, patientNameOnly(patients), patients.id(), t.patientId())
        .where(filter)
        .orderBy(t.createdAt(), SortOrder::Descending);
}

template<class Row>
LabReportWithPatient labReportWithPatient(Row &&row)
{
    return LabReportWithPatient { patientName(row.joined), std::move(row.main) };
}

LiveQuery<QList<LabReportWithPatient>> labReportsWithPatient(
    AppDatabase *database, const SqlExpression &filter)
{
    return labReportsQuery(database, filter).watchConverted([](auto &&row) {
        return labReportWithPatient(std::move(row));
    });
}

} // namespace

LiveQuery<QList<InvoiceWithPatient>> AppDatabase::watchInvoicesWithPatient(QString clinicId)
{
    return invoicesWithPatient(this, columnEquals(invoicesTable().clinicId(), clinicId));
}

// Filters by patient first and checks the clinic on those rows, so an id used with the wrong
// clinic gives an empty list.
LiveQuery<QList<InvoiceWithPatient>> AppDatabase::watchInvoicesOfPatient(QString patientId, QString clinicId)
{
    const auto &t = invoicesTable();
    return invoicesWithPatient(this, ofPatientInClinic(t.patientId(), patientId, t.clinicId(), clinicId));
}

// The order becomes issue time and then id, both descending, so invoices issued at the same moment
// keep a fixed sequence across pages.
PagedLiveQuery<InvoiceWithPatient> AppDatabase::pageInvoicesWithPatient(QString clinicId)
{
    const auto &t = invoicesTable();
    return pagedList(
        invoicesQuery(this, columnEquals(t.clinicId(), clinicId)).orderBy(t.id(), SortOrder::Descending))
        .mapEach([](auto &&row) { return invoiceWithPatient(std::move(row)); });
}

// Creation time leads and the id settles ties, as with the invoices. Conversion happens row by
// row, after paging has worked on the unconverted rows that hold the key.
PagedLiveQuery<LabReportWithPatient> AppDatabase::pageLabReportsWithPatient(QString clinicId)
{
    const auto &t = labReportsTable();
    return pagedList(
        labReportsQuery(this, columnEquals(t.clinicId(), clinicId)).orderBy(t.id(), SortOrder::Descending))
        .mapEach([](auto &&row) { return labReportWithPatient(std::move(row)); });
}

LiveQuery<QList<LabReportWithPatient>> AppDatabase::watchLabReportsWithPatient(QString clinicId)
{
    return labReportsWithPatient(this, columnEquals(labReportsTable().clinicId(), clinicId));
}

// Uses the same patient-and-clinic filter as the patient's invoices and visits, with the newest
// report first.
LiveQuery<QList<LabReportWithPatient>> AppDatabase::watchLabReportsOfPatient(
    QString patientId, QString clinicId)
{
    const auto &t = labReportsTable();
    return labReportsWithPatient(this, ofPatientInClinic(t.patientId(), patientId, t.clinicId(), clinicId));
}

} // namespace tovira
