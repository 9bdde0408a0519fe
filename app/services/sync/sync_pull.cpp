// The pull half of a run: every table's rows changed since its watermark, merged one by one,
// then the cached clinic record.

#include "services/sync/sync_service.h"

#include "core/utils/json_writer.h"
#include "services/local_db/patient_search_index.h"
#include "services/sync/sync_row_mapping.h"

#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QString noneOp = u"none"_s;
const QString conflictOp = u"conflict"_s;

// The watermark column of each record kind.
DateTime watermarkOf(const Patient &r)
{
    return r.updatedAt();
}
DateTime watermarkOf(const Visit &r)
{
    return r.fields().updatedAt;
}
DateTime watermarkOf(const Medicine &r)
{
    return r.fields().updatedAt;
}
DateTime watermarkOf(const Doctor &r)
{
    return r.fields().updatedAt;
}
DateTime watermarkOf(const Expense &r)
{
    return r.fields().updatedAt;
}
DateTime watermarkOf(const Prescription &r)
{
    return r.fields().createdAt;
}
DateTime watermarkOf(const PrescriptionItem &r)
{
    return r.fields().createdAt;
}
DateTime watermarkOf(const MedicineDispense &r)
{
    return r.fields().createdAt;
}
DateTime watermarkOf(const Appointment &r)
{
    return r.fields().updatedAt;
}
DateTime watermarkOf(const Invoice &r)
{
    return r.fields().updatedAt;
}
DateTime watermarkOf(const InvoiceItem &r)
{
    return r.fields().createdAt;
}
DateTime watermarkOf(const LabReport &r)
{
    return r.fields().updatedAt;
}

// Rule B's snapshot of one side: the table's own keys, then "updated_at" as that side holds it.
void addSnapshotKeys(JsonObjectBuilder &json, const QString &fullName, const QString &mobile)
{
    json.add(u"full_name"_s, fullName).add(u"mobile"_s, mobile);
}

JsonObjectBuilder snapshot(const PatientsTableData &row)
{
    JsonObjectBuilder json;
    addSnapshotKeys(json, row.fullName, row.mobile);
    return json;
}
JsonObjectBuilder snapshot(const Patient &r)
{
    JsonObjectBuilder json;
    addSnapshotKeys(json, r.fullName(), r.mobile());
    return json;
}
JsonObjectBuilder snapshot(const MedicinesTableData &row)
{
    return std::move(JsonObjectBuilder().add(u"medicine_name"_s, row.medicineName));
}
JsonObjectBuilder snapshot(const Medicine &r)
{
    return std::move(JsonObjectBuilder().add(u"medicine_name"_s, r.fields().medicineName));
}
JsonObjectBuilder snapshot(const DoctorsTableData &row)
{
    return std::move(JsonObjectBuilder().add(u"full_name"_s, row.fullName));
}
JsonObjectBuilder snapshot(const Doctor &r)
{
    return std::move(JsonObjectBuilder().add(u"full_name"_s, r.fields().fullName));
}
JsonObjectBuilder snapshot(const ExpensesTableData &row)
{
    return std::move(JsonObjectBuilder().add(u"amount"_s, row.amount));
}
JsonObjectBuilder snapshot(const Expense &r)
{
    return std::move(JsonObjectBuilder().add(u"amount"_s, r.fields().amount));
}
template<class Row>
requires requires(Row row)
{
    row.status;
}
JsonObjectBuilder snapshot(const Row &row)
{
    return std::move(JsonObjectBuilder().add(u"status"_s, row.status));
}
JsonObjectBuilder snapshot(const Appointment &r)
{
    return std::move(JsonObjectBuilder().add(u"status"_s, r.fields().status));
}
JsonObjectBuilder snapshot(const Invoice &r)
{
    return std::move(JsonObjectBuilder().add(u"status"_s, r.fields().status));
}
JsonObjectBuilder snapshot(const LabReport &r)
{
    return std::move(JsonObjectBuilder().add(u"status"_s, r.fields().status));
}

template<class Record>
DateTime updatedAtOf(const Record &r)
{
    return r.fields().updatedAt;
}

template<class Table>
QCoro::Task<std::optional<typename Table::Data>> anyClinicRow(AppDatabase &db, Table table, QString id)
{
    auto read = db.select(table).where(columnEquals(table.id(), id)).getSingleOrNull();
    co_return co_await std::move(read);
}

} // namespace

template<class Table, class Record>
QCoro::Task<void> SyncService::merge(Table table, QString name, bool remoteWinsWhenNewer, QString clinicId,
    const Record &record, std::optional<typename Table::Data> local)
{
    const bool localPending = local && local->localOp != noneOp
        && !(std::is_same_v<Record, Prescription> && local->localOp == conflictOp);
    if (localPending) {
        if constexpr (requires(const typename Table::Data &row) {
                          snapshot(row);
                          snapshot(record);
                      }) {
            if (!remoteWinsWhenNewer || updatedAtOf(record) < local->updatedAt)
                co_return;
            const auto ownPush = _ownPushes.constFind(ownPushKey(name, local->id));
            if (ownPush != _ownPushes.cend() && *ownPush == sync_rows::storedTime(updatedAtOf(record)))
                co_return;
            auto localJson = snapshot(*local);
            localJson.add(u"updated_at"_s, local->updatedAt.toIso8601String());
            auto remoteJson = snapshot(record);
            remoteJson.add(u"updated_at"_s, updatedAtOf(record).toUtcIso8601String());
            auto logging = _db->logConflict(name, local->id, QString::fromUtf8(localJson.toJson()),
                QString::fromUtf8(remoteJson.toJson()), u"remote_won"_s);
            co_await std::move(logging);
        } else {
            co_return;
        }
    }
    auto changes = sync_rows::toRow(record, local ? local->clinicId : clinicId);
    // A row read again (page overlap, the watermark's margin) that holds the same values is not
    // written, so live lists are not delivered again for nothing.
    if (local && !localPending && sync_rows::toRow(sync_rows::toRecord(*local), local->clinicId) == changes)
        co_return;
    auto writing = _db->upsertRow(table, std::move(changes));
    co_await std::move(writing);
}

template<class Table, class Pull, class Lookup>
QCoro::Task<void> SyncService::pullTable(
    QString name, Table table, bool remoteWinsWhenNewer, QString clinicId, Pull pull, Lookup lookup)
{
    auto reading = _db->getLastPulledAt(name);
    const std::optional<DateTime> stored = co_await std::move(reading);
    const DateTime since = stored.value_or(initialWatermark());
    QElapsedTimer timer;
    timer.start();
    auto pulling = pull(since);
    const auto rows = co_await std::move(pulling);
    PullFigures figures { name, rows.size(), timer.nsecsElapsed(), 0 };
    if (rows.isEmpty()) {
        _pullFigures.append(figures);
        co_return;
    }
    // One transaction for the table's rows and its new watermark: a commit per row cost most of
    // a large first run, and live lists hear of the table once. The merge does only local work,
    // so no other write runs inside it.
    auto merging = _db->transaction([&]() -> QCoro::Task<void> {
        // The patient search index is brought up to date once for the batch, not row by row.
        auto opening = _db->openedConnection();
        SqlConnection *connection = co_await std::move(opening);
        std::optional<PatientSearchIndex::BulkScope> searchIndex;
        if (name == u"patients"_s)
            searchIndex.emplace(*connection);
        DateTime newest = watermarkOf(rows.first());
        for (const auto &record : rows) {
            auto finding = lookup(record.id());
            auto local = co_await std::move(finding);
            auto mergingRow = merge(table, name, remoteWinsWhenNewer, clinicId, record, std::move(local));
            co_await std::move(mergingRow);
            newest = std::max(newest, watermarkOf(record));
        }
        if (searchIndex)
            searchIndex->finish();
        auto storing = _db->setLastPulledAt(name, newest.addSecs(-pullOverlapSeconds));
        co_await std::move(storing);
    });
    co_await std::move(merging);
    figures.mergeNs = timer.nsecsElapsed() - figures.fetchNs;
    _pullFigures.append(figures);
    qCDebug(lcSync) << "pulled" << figures.rows << name << "rows in" << figures.fetchNs / 1'000'000
                    << "ms, merged in" << figures.mergeNs / 1'000'000 << "ms";
}

QCoro::Task<void> SyncService::_pullAll(QString clinicId)
{
    AppDatabase &db = *_db;
    const auto byIdIn = [&db](auto table) {
        return [&db, table](QString id) { return anyClinicRow(db, table, std::move(id)); };
    };
    auto pullingPatients = pullTable(
        u"patients"_s, db.patientsTable(), true, clinicId,
        [this](DateTime since) { return _patientService.pullPatientsSince(since); },
        [&db, clinicId](QString id) { return db.getPatientById(std::move(id), clinicId); });
    co_await std::move(pullingPatients);
    auto pullingVisits = pullTable(
        u"visits"_s, db.visitsTable(), false, clinicId,
        [this](DateTime since) { return _visitService.pullVisitsSince(since); }, byIdIn(db.visitsTable()));
    co_await std::move(pullingVisits);
    auto pullingMedicines = pullTable(
        u"medicines"_s, db.medicinesTable(), true, clinicId,
        [this](DateTime since) { return _medicineService.pullMedicinesSince(since); },
        [&db](QString id) { return db.getMedicineById(std::move(id)); });
    co_await std::move(pullingMedicines);
    auto pullingDoctors = pullTable(
        u"doctors"_s, db.doctorsTable(), true, clinicId,
        [this](DateTime since) { return _doctorService.pullDoctorsSince(since); },
        [&db](QString id) { return db.getDoctorById(std::move(id)); });
    co_await std::move(pullingDoctors);
    auto pullingExpenses = pullTable(
        u"expenses"_s, db.expensesTable(), true, clinicId,
        [this](DateTime since) { return _expenseService.pullExpensesSince(since); },
        [&db](QString id) { return db.getExpenseById(std::move(id)); });
    co_await std::move(pullingExpenses);
    auto pullingPrescriptions = pullTable(
        u"prescriptions"_s, db.prescriptionsTable(), false, clinicId,
        [this](DateTime since) { return _prescriptionService.pullPrescriptionsSince(since); },
        [&db](QString id) { return db.getPrescriptionById(std::move(id)); });
    co_await std::move(pullingPrescriptions);
    auto pullingPrescriptionItems = pullTable(
        u"prescription_items"_s, db.prescriptionItemsTable(), false, clinicId,
        [this](DateTime since) { return _prescriptionService.pullPrescriptionItemsSince(since); },
        byIdIn(db.prescriptionItemsTable()));
    co_await std::move(pullingPrescriptionItems);
    auto pullingMedicineDispenses = pullTable(
        u"medicine_dispenses"_s, db.medicineDispensesTable(), false, clinicId,
        [this](DateTime since) { return _pharmacyService.pullMedicineDispensesSince(since); },
        byIdIn(db.medicineDispensesTable()));
    co_await std::move(pullingMedicineDispenses);
    auto pullingAppointments = pullTable(
        u"appointments"_s, db.appointmentsTable(), true, clinicId,
        [this](DateTime since) { return _appointmentService.pullAppointmentsSince(since); },
        [&db, clinicId](QString id) { return db.getAppointmentById(std::move(id), clinicId); });
    co_await std::move(pullingAppointments);
    auto pullingInvoices = pullTable(
        u"invoices"_s, db.invoicesTable(), true, clinicId,
        [this](DateTime since) { return _invoiceService.pullInvoicesSince(since); },
        [&db, clinicId](QString id) { return db.getInvoiceById(std::move(id), clinicId); });
    co_await std::move(pullingInvoices);
    auto pullingInvoiceItems = pullTable(
        u"invoice_items"_s, db.invoiceItemsTable(), false, clinicId,
        [this](DateTime since) { return _invoiceService.pullInvoiceItemsSince(since); },
        byIdIn(db.invoiceItemsTable()));
    co_await std::move(pullingInvoiceItems);
    auto pullingLabReports = pullTable(
        u"lab_reports"_s, db.labReportsTable(), true, clinicId,
        [this](DateTime since) { return _labReportService.pullLabReportsSince(since); },
        [&db, clinicId](QString id) { return db.getLabReportById(std::move(id), clinicId); });
    co_await std::move(pullingLabReports);
}

QCoro::Task<void> SyncService::_refreshClinicCache(QString clinicId)
{
    auto reading = _clinicService.getClinic(clinicId);
    const Clinic clinic = co_await std::move(reading);
    ClinicsCacheTableCompanion changes;
    changes.id = clinic.fields().id;
    changes.name = clinic.fields().name;
    changes.inviteCode = clinic.fields().inviteCode;
    changes.isActive = clinic.fields().isActive;
    auto writing = _db->cacheClinic(std::move(changes));
    co_await std::move(writing);
}

} // namespace tovira
