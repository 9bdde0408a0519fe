#include "services/sync/sync_service.h"

#include "core/utils/json_writer.h"
#include "services/local_db/lab_file_cache.h"
#include "services/sync/sync_row_mapping.h"

Q_LOGGING_CATEGORY(lcSync, "tovira.sync", QtInfoMsg)

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QString noneOp = u"none"_s;
const QString insertOp = u"insert"_s;
const QString statusOp = u"update_status"_s;
const QString uniqueViolation = u"23505"_s;

template<class Table>
QCoro::Task<std::optional<typename Table::Data>> rowById(AppDatabase &db, Table table, QString id)
{
    auto read = db.select(table).where(columnEquals(table.id(), id)).getSingleOrNull();
    co_return co_await std::move(read);
}

// Writes a push's answer into the row only while the local row is still the one that was sent,
// so an edit made during the request stays pending and goes out next run.
// Gives false when the row was left alone.
template<class Table>
QCoro::Task<bool> writeBack(
    AppDatabase &db, Table table, typename Table::Data sent, typename Table::Companion changes)
{
    auto reading = rowById(db, table, sent.id);
    const auto current = co_await std::move(reading);
    if (!current || *current != sent) {
        qCDebug(lcSync) << "a" << table.actualTableName() << "row changed during its push; kept pending";
        co_return false;
    }
    auto writing = db.updateRows(table, columnEquals(table.id(), sent.id), std::move(changes));
    co_await std::move(writing);
    co_return true;
}

// Clears the running flag however the run ends.
struct RunningFlag
{
    explicit RunningFlag(bool &flag)
        : _flag(flag)
    {
        _flag = true;
    }
    ~RunningFlag() { _flag = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;
    bool &_flag;
};

} // namespace

SyncService::SyncService(std::shared_ptr<AppDatabase> database, PatientService patientService,
    VisitService visitService, MedicineService medicineService, PrescriptionService prescriptionService,
    AppointmentService appointmentService, InvoiceService invoiceService, LabReportService labReportService,
    ClinicService clinicService, DoctorService doctorService, ExpenseService expenseService,
    PharmacyService pharmacyService)
    : _db(std::move(database))
    , _patientService(std::move(patientService))
    , _visitService(std::move(visitService))
    , _medicineService(std::move(medicineService))
    , _prescriptionService(std::move(prescriptionService))
    , _appointmentService(std::move(appointmentService))
    , _invoiceService(std::move(invoiceService))
    , _labReportService(std::move(labReportService))
    , _clinicService(std::move(clinicService))
    , _doctorService(std::move(doctorService))
    , _expenseService(std::move(expenseService))
    , _pharmacyService(std::move(pharmacyService))
{
}

QCoro::Task<void> SyncService::syncAll(QString clinicId, QString userId)
{
    if (_running)
        co_return;
    const RunningFlag running(_running);
    _errors = {};
    _ownPushes.clear();
    _pullFigures.clear();

    co_await _pushPatients(clinicId, userId);
    co_await _pushVisits(clinicId, userId);
    co_await _pushMedicines(clinicId);
    co_await _pushDoctors(clinicId);
    co_await _pushExpenses(clinicId, userId);
    co_await _pushPrescriptions(clinicId);
    co_await _pushPrescriptionItems(clinicId);
    co_await _pushMedicineDispenses(clinicId, userId);
    co_await _pushAppointments(clinicId, userId);
    co_await _pushInvoices(clinicId, userId);
    co_await _pushInvoiceItems(clinicId);
    co_await _pushLabReportFiles(clinicId);
    co_await _pushLabReports(clinicId, userId);
    co_await _pullAll(clinicId);
    co_await _refreshClinicCache(clinicId);
    qCDebug(lcSync) << "run ended with" << _errors.size() << "failed items";
}

void SyncService::_recordPushError(const QString &table, const std::exception_ptr &failure)
{
    // The remote services' messages pass the phrase table once more: the sentences of refused
    // prescriptions and invoices keep their wording, everything else reads as the generic one.
    qCInfo(lcSync) << "push of a" << table << "row failed";
    _errors.append(SyncError(table, AppException::fromSupabase(failure).message()));
}

// Sends each row and writes its answer back; a failed row is recorded and stays pending.
template<class Table, class Send, class Adjust>
QCoro::Task<void> SyncService::pushRows(
    QList<typename Table::Data> rows, Table table, QString name, Send send, Adjust adjust)
{
    for (const auto &row : rows) {
        std::exception_ptr failure;
        try {
            auto sending = send(row);
            const auto answer = co_await std::move(sending);
            auto changes = adjust(row, answer);
            std::optional<DateTime> stored;
            if constexpr (requires { changes.updatedAt; })
                stored = changes.updatedAt.value();
            auto writing = writeBack(*_db, table, row, std::move(changes));
            if (!co_await std::move(writing) && stored)
                _ownPushes.insert(ownPushKey(name, row.id), *stored);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            _recordPushError(name, failure);
    }
}

namespace {

// The write-back of most tables: the answer with the local row's clinic id.
const auto answerInClinic
    = [](const auto &row, const auto &answer) { return sync_rows::toRow(answer, row.clinicId); };

template<class Data>
QList<Data> ofClinic(QList<Data> rows, const QString &clinicId)
{
    rows.removeIf([&](const Data &row) { return row.clinicId != clinicId; });
    return rows;
}

} // namespace

QCoro::Task<void> SyncService::_pushPatients(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyPatients(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->patientsTable(), u"patients"_s,
        [this, userId](const PatientsTableData &row) {
            return _patientService.pushPatient(sync_rows::toRecord(row), row.createdBy.value_or(userId));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushVisits(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyVisits(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->visitsTable(), u"visits"_s,
        [this, userId](const VisitsTableData &row) {
            return _visitService.pushVisit(
                sync_rows::toRecord(row), row.createdBy.value_or(userId), row.doctorId, row.patientId);
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushMedicines(QString clinicId)
{
    auto rows = co_await _db->getDirtyMedicines(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->medicinesTable(), u"medicines"_s,
        [this](const MedicinesTableData &row) {
            if (row.localOp == statusOp)
                return _medicineService.updateMedicineActive(row.id, row.isActive);
            return _medicineService.pushMedicine(sync_rows::toRecord(row));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushDoctors(QString clinicId)
{
    auto rows = co_await _db->getDirtyDoctors(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->doctorsTable(), u"doctors"_s,
        [this](const DoctorsTableData &row) {
            if (row.localOp == statusOp)
                return _doctorService.updateDoctorActive(row.id, row.isActive);
            return _doctorService.pushDoctor(sync_rows::toRecord(row));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushExpenses(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyExpenses(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->expensesTable(), u"expenses"_s,
        [this, userId](const ExpensesTableData &row) {
            return _expenseService.pushExpense(sync_rows::toRecord(row), row.recordedBy.value_or(userId));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushPrescriptions(QString clinicId)
{
    auto all = co_await _db->getDirtyPrescriptions();
    const auto rows = ofClinic(std::move(all), clinicId);
    const auto table = _db->prescriptionsTable();
    for (const auto &row : rows) {
        std::exception_ptr failure;
        try {
            auto sending = _prescriptionService.pushPrescription(sync_rows::toRecord(row));
            const Prescription answer = co_await std::move(sending);
            auto writing = writeBack(*_db, table, row, sync_rows::toRow(answer, row.clinicId));
            co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        std::optional<QString> code;
        try {
            std::rethrow_exception(failure);
        } catch (const AppException &error) {
            code = error.code();
        } catch (...) {
        }
        if (code != uniqueViolation) {
            _recordPushError(u"prescriptions"_s, failure);
            continue;
        }
        // The backend already holds a prescription for this visit: the local one gives way.
        JsonObjectBuilder local;
        local.add(u"visit_id"_s, row.visitId).add(u"created_at"_s, row.createdAt.toIso8601String());
        JsonObjectBuilder remote;
        remote.add(u"visit_id"_s, row.visitId).add(u"reason"_s, u"unique_violation_on_push"_s);
        auto logging = _db->logConflict(u"prescriptions"_s, row.id, QString::fromUtf8(local.toJson()),
            QString::fromUtf8(remote.toJson()), u"discarded_duplicate_visit_id"_s);
        co_await std::move(logging);
        auto discarding = _db->discardLocalPrescription(row.id);
        co_await std::move(discarding);
    }
}

QCoro::Task<void> SyncService::_pushPrescriptionItems(QString clinicId)
{
    auto all = co_await _db->getDirtyPrescriptionItems();
    auto pushing = pushRows(
        ofClinic(std::move(all), clinicId), _db->prescriptionItemsTable(), u"prescription_items"_s,
        [this](const PrescriptionItemsTableData &row) {
            return _prescriptionService.pushPrescriptionItem(sync_rows::toRecord(row));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushMedicineDispenses(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyMedicineDispenses(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->medicineDispensesTable(), u"medicine_dispenses"_s,
        [this, userId](const MedicineDispensesTableData &row) {
            return _pharmacyService.pushMedicineDispense(
                sync_rows::toRecord(row), row.dispensedBy.value_or(userId));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushAppointments(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyAppointments(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->appointmentsTable(), u"appointments"_s,
        [this, userId](const AppointmentsTableData &row) {
            if (row.localOp == statusOp)
                return _appointmentService.updateAppointmentStatus(row.id, row.status);
            return _appointmentService.pushAppointment(sync_rows::toRecord(row), userId);
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushInvoices(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyInvoices(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->invoicesTable(), u"invoices"_s,
        [this, userId](const InvoicesTableData &row) {
            if (row.localOp == statusOp)
                return _invoiceService.updateInvoiceStatus(row.id, row.status);
            return _invoiceService.pushInvoice(sync_rows::toRecord(row), row.createdBy.value_or(userId));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushInvoiceItems(QString clinicId)
{
    auto rows = co_await _db->getDirtyInvoiceItems(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->invoiceItemsTable(), u"invoice_items"_s,
        [this](const InvoiceItemsTableData &row) {
            return _invoiceService.pushInvoiceItem(sync_rows::toRecord(row));
        },
        answerInClinic);
    co_await std::move(pushing);
}

QCoro::Task<void> SyncService::_pushLabReportFiles(QString clinicId)
{
    auto all = co_await _db->getPendingLabReportFiles();
    const auto rows = ofClinic(std::move(all), clinicId);
    const auto table = _db->labReportsTable();
    for (const auto &row : rows) {
        const QString localPath = row.localFilePath.value_or(QString());
        std::exception_ptr failure;
        bool uploaded = false;
        try {
            auto reading = readCachedLabFile(localPath);
            const std::optional<QByteArray> bytes = co_await std::move(reading);
            LabReportsTableCompanion changes;
            changes.localFilePath = std::nullopt;
            if (bytes) {
                const QString fileName
                    = row.fileName.value_or(QString()).isEmpty() ? u"file"_s : *row.fileName;
                auto uploading
                    = _labReportService.uploadFile(*bytes, row.clinicId, fileName, row.id, row.patientId);
                const QString objectPath = co_await std::move(uploading);
                // The report may have been edited during the upload; its pending operation then
                // decides, read again now.
                auto rereading = rowById(*_db, table, row.id);
                const auto current = co_await std::move(rereading);
                const QString op = current ? current->localOp : row.localOp;
                changes.filePath = objectPath;
                changes.status = u"ready"_s;
                changes.updatedAt = _clock();
                changes.localOp = op == insertOp ? insertOp : u"update"_s;
                uploaded = true;
            }
            auto writing = _db->updateRows(table, columnEquals(table.id(), row.id), std::move(changes));
            co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            _recordPushError(u"lab_report_files"_s, failure);
            continue;
        }
        if (uploaded) {
            try {
                auto deleting = deleteCachedLabFile(localPath);
                co_await std::move(deleting);
            } catch (const std::exception &) {
                qCInfo(lcSync) << "a cached lab file could not be deleted after its upload";
            }
        }
    }
}

QCoro::Task<void> SyncService::_pushLabReports(QString clinicId, QString userId)
{
    auto rows = co_await _db->getDirtyLabReports(clinicId);
    auto pushing = pushRows(
        std::move(rows), _db->labReportsTable(), u"lab_reports"_s,
        [this, userId](const LabReportsTableData &row) {
            return _labReportService.pushLabReport(sync_rows::toRecord(row), row.uploadedBy.value_or(userId));
        },
        [](const LabReportsTableData &row, const LabReport &answer) {
            auto changes = sync_rows::toRow(answer, row.clinicId);
            changes.createdAt = {};
            return changes;
        });
    co_await std::move(pushing);
}

} // namespace tovira
