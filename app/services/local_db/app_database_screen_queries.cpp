#include "services/local_db/app_database.h"

#include "services/local_db/patient_search_index.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QString unknownPatient = u"Unknown Patient"_s;

/// The database's default LIKE with the typed text as it is: "%" and "_" stay wildcards.
QString containsPattern(const QString &trimmed)
{
    return u'%' + trimmed + u'%';
}

QString patientName(const std::optional<PatientsTableData> &patient)
{
    return patient ? patient->fullName : unknownPatient;
}

} // namespace

LiveQuery<QList<PatientsTableData>> AppDatabase::watchPatients(QString clinicId, QString search)
{
    const auto &t = patientsTable();
    const QString trimmed = search.trimmed();
    if (trimmed.isEmpty()) {
        return select(t)
            .where(columnEquals(t.clinicId(), clinicId))
            .orderBy(t.createdAt(), SortOrder::Descending)
            .limit(20)
            .watch();
    }
    const QString pattern = containsPattern(trimmed);
    const auto matches = columnLike(t.fullName(), pattern) || columnLike(t.mobile(), pattern)
        || columnLike(t.patientNumber(), pattern) || columnLike(t.cnic(), pattern);
    if (_patientSearchIndexed && PatientSearchIndex::serves(trimmed)) {
        // The trigram index narrows the rows the same filter runs over; the result is unchanged.
        auto search = std::make_shared<const PatientSearchIndex::Search>(t, clinicId, trimmed, matches);
        return LiveQuery<QList<PatientsTableData>>::reading(this, { t.actualTableName() },
            [search](SqlConnection &connection) { return search->run(connection); });
    }
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId) && matches)
        .orderBy(t.createdAt(), SortOrder::Descending)
        .watch();
}

LiveQuery<std::optional<PatientsTableData>> AppDatabase::watchPatientById(QString id, QString clinicId)
{
    const auto &t = patientsTable();
    return select(t)
        .where(columnEquals(t.id(), id) && columnEquals(t.clinicId(), clinicId))
        .watchSingleOrNull();
}

QCoro::Task<bool> AppDatabase::patientDuplicateExists(
    QString clinicId, std::optional<QString> cnic, QString mobile)
{
    const auto &t = patientsTable();
    const auto inClinic = columnEquals(t.clinicId(), clinicId);
    auto byMobile = select(t).where(inClinic && columnEquals(t.mobile(), mobile)).limit(1).get();
    if (!(co_await std::move(byMobile)).isEmpty())
        co_return true;
    if (!cnic || cnic->isEmpty())
        co_return false;
    auto byCnic = select(t).where(inClinic && columnEquals(t.cnic(), *cnic)).limit(1).get();
    co_return !(co_await std::move(byCnic)).isEmpty();
}

LiveQuery<QList<VisitsTableData>> AppDatabase::watchVisitsForPatient(QString patientId, QString clinicId)
{
    const auto &t = visitsTable();
    return select(t)
        .where(columnEquals(t.patientId(), patientId) && columnEquals(t.clinicId(), clinicId))
        .orderBy(t.visitDate(), SortOrder::Descending)
        .watch();
}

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
    return select(t).where(columnEquals(t.prescriptionId(), prescriptionId)).watch();
}

LiveQuery<QList<MedicinesTableData>> AppDatabase::watchMedicines(QString clinicId)
{
    const auto &t = medicinesTable();
    return select(t).where(columnEquals(t.clinicId(), clinicId)).orderBy(t.medicineName()).watch();
}

LiveQuery<QList<MedicinesTableData>> AppDatabase::watchMedicineSearch(QString clinicId, QString search)
{
    const auto &t = medicinesTable();
    const QString trimmed = search.trimmed();
    auto query = select(t).where(columnEquals(t.clinicId(), clinicId) && columnEquals(t.isActive(), true));
    if (!trimmed.isEmpty())
        query = query.where(columnLike(t.medicineName(), containsPattern(trimmed)));
    return query.orderBy(t.medicineName()).limit(20).watch();
}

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
    return select(t).where(columnEquals(t.invoiceId(), invoiceId)).watch();
}

namespace {

template<class Rows>
QList<AppointmentWithPatient> appointmentsWithPatient(const Rows &rows)
{
    QList<AppointmentWithPatient> result;
    result.reserve(rows.size());
    for (const auto &row : rows) {
        result.append({ row.main, row.joined ? std::optional(row.joined->mobile) : std::nullopt,
            patientName(row.joined) });
    }
    return result;
}

} // namespace

LiveQuery<QList<AppointmentWithPatient>> AppDatabase::watchAppointmentsWithPatient(QString clinicId)
{
    const auto &t = appointmentsTable();
    const auto &patients = patientsTable();
    return LeftJoinQuery(this, t, patients, patients.id(), t.patientId())
        .where(columnEquals(t.clinicId(), clinicId))
        .orderBy(t.scheduledAt())
        .watch()
        .map([](const auto &rows) { return appointmentsWithPatient(rows); });
}

LiveQuery<QList<AppointmentWithPatient>> AppDatabase::watchAppointmentsOfComingDays(
    QString clinicId, int days)
{
    // A range of the (clinic, scheduled) index; the bounds are taken again at every run, as the
    // clock may have passed midnight since the last one.
    return LiveQuery<QList<AppointmentWithPatient>>(this,
        { appointmentsTable().actualTableName(), patientsTable().actualTableName() }, [this, clinicId, days] {
            const auto &t = appointmentsTable();
            const auto &patients = patientsTable();
            const QDate today = DateTime::now().localDate();
            const auto query
                = LeftJoinQuery(this, t, patients, patients.id(), t.patientId())
                      .where(columnEquals(t.clinicId(), clinicId)
                          && columnAtLeast(t.scheduledAt(), DateTime::localMidnight(today))
                          && columnBelow(t.scheduledAt(), DateTime::localMidnight(today.addDays(days))))
                      .orderBy(t.scheduledAt());
            return readAway<QList<AppointmentWithPatient>>([query](SqlConnection &connection) {
                return appointmentsWithPatient(query.readOn(connection));
            });
        });
}

LiveQuery<QList<InvoiceWithPatient>> AppDatabase::watchInvoicesWithPatient(QString clinicId)
{
    const auto &t = invoicesTable();
    const auto &patients = patientsTable();
    return LeftJoinQuery(this, t, patients, patients.id(), t.patientId())
        .where(columnEquals(t.clinicId(), clinicId))
        .orderBy(t.issuedAt(), SortOrder::Descending)
        .watch()
        .map([](const auto &rows) {
            QList<InvoiceWithPatient> result;
            result.reserve(rows.size());
            for (const auto &row : rows)
                result.append({ row.main, patientName(row.joined) });
            return result;
        });
}

LiveQuery<QList<LabReportWithPatient>> AppDatabase::watchLabReportsWithPatient(QString clinicId)
{
    const auto &t = labReportsTable();
    const auto &patients = patientsTable();
    return LeftJoinQuery(this, t, patients, patients.id(), t.patientId())
        .where(columnEquals(t.clinicId(), clinicId))
        .orderBy(t.createdAt(), SortOrder::Descending)
        .watch()
        .map([](const auto &rows) {
            QList<LabReportWithPatient> result;
            result.reserve(rows.size());
            for (const auto &row : rows)
                result.append({ patientName(row.joined), row.main });
            return result;
        });
}

} // namespace tovira
