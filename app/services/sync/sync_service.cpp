#include "services/sync/sync_service.h"

#include "core/utils/backend_clock.h"
#include "core/utils/clock.h"
#include "core/utils/json_writer.h"
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/local_row_records.h"
#include "services/local_db/pending_changes_count.h"
#include "services/local_db/record_columns.h"
#include "services/sync/backend_clock_store.h"
#include "services/sync/pulled_row_checks.h"

#include <QElapsedTimer>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcSync, "tovira.sync", QtInfoMsg)

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace upsert_body {

namespace {

// The sending rules a column's declaration names (services/local_db/sql/record_mapping.h). A
// field the user can clear is sent as null when left out, so that an upsert of an existing row
// clears the backend's old value.

template<class T>
void write(send::Sent, JsonObjectBuilder &body, const QString &key, const T &value)
{
    body.add(key, value);
}

void write(send::IsoTime, JsonObjectBuilder &body, const QString &key, const DateTime &value)
{
    body.add(key, value.toIso8601String());
}

void write(send::UtcTime, JsonObjectBuilder &body, const QString &key, const DateTime &value)
{
    body.add(key, value.toUtcIso8601String());
}

void write(
    send::NonEmptyOrNull, JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        body.add(key, *value);
    else
        body.add(key, nullptr);
}

template<class T>
void write(send::PresentOrNull, JsonObjectBuilder &body, const QString &key, const std::optional<T> &value)
{
    if (value)
        body.add(key, *value);
    else
        body.add(key, nullptr);
}

void write(
    send::DateOrNull, JsonObjectBuilder &body, const QString &key, const std::optional<DateTime> &value)
{
    if (value)
        body.add(key, value->toDateString());
    else
        body.add(key, nullptr);
}

void write(
    send::WhenPresent, JsonObjectBuilder &body, const QString &key, const std::optional<QString> &value)
{
    if (value)
        body.add(key, *value);
}

template<class T>
void write(send::NotSent, JsonObjectBuilder &, const QString &, const T &)
{
}

// Every bound column by its sending rule, in column order, under its SQL name.
template<class Record>
void writeBound(JsonObjectBuilder &body, const typename RecordColumns<Record>::Table::Data &row)
{
    const auto &specs = RecordColumns<Record>::Table::Columns::specs();
    record_mapping::forEachBound<Record>(
        [&]<class B>(B) { write(B::binding.rule, body, specs[B::index].sqlName, row.*B::binding.column); });
}

// The author after the row's columns, left out when empty rather than sent as "".
void writeAuthorUnlessEmpty(JsonObjectBuilder &body, const QString &key, const QString &author)
{
    if (!author.isEmpty())
        body.add(key, author);
}

} // namespace

void writeColumns(JsonObjectBuilder &body, const PatientsTableData &row)
{
    writeBound<Patient>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const VisitsTableData &row)
{
    writeBound<Visit>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const MedicinesTableData &row)
{
    writeBound<Medicine>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const DoctorsTableData &row)
{
    writeBound<Doctor>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const ExpensesTableData &row)
{
    writeBound<Expense>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const PrescriptionsTableData &row)
{
    writeBound<Prescription>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const PrescriptionItemsTableData &row)
{
    writeBound<PrescriptionItem>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const MedicineDispensesTableData &row)
{
    writeBound<MedicineDispense>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const AppointmentsTableData &row)
{
    writeBound<Appointment>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const InvoicesTableData &row)
{
    writeBound<Invoice>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const InvoiceItemsTableData &row)
{
    writeBound<InvoiceItem>(body, row);
}

void writeColumns(JsonObjectBuilder &body, const LabReportsTableData &row)
{
    writeBound<LabReport>(body, row);
}

// Each table's author goes after its columns: the row's own where the row keeps one, else the
// signed-in user; the tables without an author key send none.
void writeRow(JsonObjectBuilder &body, const PatientsTableData &row, const QString &userId)
{
    writeColumns(body, row);
    body.add(u"created_by"_s, row.createdBy.value_or(userId));
}

void writeRow(JsonObjectBuilder &body, const VisitsTableData &row, const QString &userId)
{
    writeColumns(body, row);
    writeAuthorUnlessEmpty(body, u"created_by"_s, row.createdBy.value_or(userId));
}

void writeRow(JsonObjectBuilder &body, const MedicinesTableData &row, const QString &)
{
    writeColumns(body, row);
}

void writeRow(JsonObjectBuilder &body, const DoctorsTableData &row, const QString &)
{
    writeColumns(body, row);
}

void writeRow(JsonObjectBuilder &body, const ExpensesTableData &row, const QString &userId)
{
    writeColumns(body, row);
    writeAuthorUnlessEmpty(body, u"recorded_by"_s, row.recordedBy.value_or(userId));
}

void writeRow(JsonObjectBuilder &body, const PrescriptionsTableData &row, const QString &)
{
    writeColumns(body, row);
}

void writeRow(JsonObjectBuilder &body, const PrescriptionItemsTableData &row, const QString &)
{
    writeColumns(body, row);
}

void writeRow(JsonObjectBuilder &body, const MedicineDispensesTableData &row, const QString &userId)
{
    writeColumns(body, row);
    writeAuthorUnlessEmpty(body, u"dispensed_by"_s, row.dispensedBy.value_or(userId));
}

void writeRow(JsonObjectBuilder &body, const AppointmentsTableData &row, const QString &userId)
{
    writeColumns(body, row);
    body.add(u"created_by"_s, userId);
}

void writeRow(JsonObjectBuilder &body, const InvoicesTableData &row, const QString &userId)
{
    writeColumns(body, row);
    body.add(u"created_by"_s, row.createdBy.value_or(userId));
}

void writeRow(JsonObjectBuilder &body, const InvoiceItemsTableData &row, const QString &)
{
    writeColumns(body, row);
}

void writeRow(JsonObjectBuilder &body, const LabReportsTableData &row, const QString &userId)
{
    writeColumns(body, row);
    body.add(u"uploaded_by"_s, row.uploadedBy.value_or(userId));
}

} // namespace upsert_body

namespace {

const QString noneOp = u"none"_s;
const QString insertOp = u"insert"_s;
const QString statusOp = u"update_status"_s;
const QString uniqueViolation = u"23505"_s;
// The failure of a status change that found no row and whose whole row then failed too.
const QString missingRowMessage = u"This record was missing on the server and could not be sent again: %1"_s;
// The failure of a row holding a value its backend column cannot take.
const QString unsendableRowMessage = u"This record was not sent: %1. Change it and save it again."_s;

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

// The body of a whole row's upsert: its columns, then its author by the table's rule.
template<class Data>
JsonObjectBuilder upsertObjectOf(const Data &row, const QString &userId)
{
    JsonObjectBuilder body;
    upsert_body::writeRow(body, row, userId);
    return body;
}

// The one-column body of a status change: the status column as the upsert would send it.
template<class Table, class Record>
QByteArray statusChange(const SyncedTable<Table, Record> &synced, const typename Table::Data &row)
{
    const QString &key = Table::Columns::specs()[*synced.statusColumn].sqlName;
    JsonObjectBuilder columns;
    upsert_body::writeColumns(columns, row);
    JsonObjectBuilder json;
    json.add(key, columns.value(key));
    return json.toJson();
}

// The kept pushes of the table whose rows are no longer pending.
SqlExpression settledPushes(const AppDatabase &db, const QString &name, const TableDescription &table)
{
    const auto &pushes = db.sentPushesTable();
    const SqlExpression pending = pendingRowsFilter(table);
    const SqlExpression notPending(pushes.entityId().qualifiedName() + u" NOT IN (SELECT "_s
            + table.columnNamed(u"id").qualifiedName() + u" FROM "_s + table.fromClause() + u" WHERE "_s
            + pending.sql() + u')',
        pending.arguments());
    // Those the backend answered stay until the watermark passes their time: the pull may still
    // read them again.
    return columnEquals(pushes.entityTable(), name) && notPending && columnIsNull(pushes.storedAt());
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

template<class Table, class Record>
struct SyncService::TableSyncOf : SyncService::TableSync
{
    explicit TableSyncOf(SyncedTable<Table, Record> table)
        : table(std::move(table))
    {
    }
    QCoro::Task<void> push(SyncService &engine, QString clinicId, QString userId) override
    {
        return engine._pushTable(table, std::move(clinicId), std::move(userId));
    }
    QCoro::Task<void> pull(SyncService &engine, QString clinicId) override
    {
        return engine._pullTable(table, std::move(clinicId));
    }
    SyncedTable<Table, Record> table;
};

template<class Table, class Record>
void SyncService::_add(SyncedTable<Table, Record> table)
{
    _tables.push_back(std::make_unique<TableSyncOf<Table, Record>>(std::move(table)));
}

SyncService::SyncService(std::shared_ptr<AppDatabase> database, SupabaseClient &client)
    : _db(std::move(database))
    , _client(&client)
    , _labReportService(client)
    , _clinicService(client)
{
    QObject::connect(
        &client.transport(), &HttpTransport::requestTimedOut, &_timeoutWatch, [this] { ++_timeouts; });
    // Parents before their children: a row is pushed after the rows it refers to.
    _add(SyncedTable<PatientsTableDescription, Patient> {
        .name = u"patients"_s,
        .table = _db->patientsTable(),
        .watermark = &Patient::Fields::updatedAt,
        .watermarkColumn = PatientsTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { PatientsTableColumns::fullName, PatientsTableColumns::mobile },
        .lookupInClinic = true,
        .updatesSearchIndex = true,
    });
    _add(SyncedTable<VisitsTableDescription, Visit> {
        .name = u"visits"_s,
        .table = _db->visitsTable(),
        .watermark = &Visit::Fields::updatedAt,
        .watermarkColumn = VisitsTableColumns::updatedAt,
    });
    _add(SyncedTable<MedicinesTableDescription, Medicine> {
        .name = u"medicines"_s,
        .table = _db->medicinesTable(),
        .watermark = &Medicine::Fields::updatedAt,
        .watermarkColumn = MedicinesTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { MedicinesTableColumns::medicineName },
        .statusColumn = MedicinesTableColumns::isActive,
    });
    _add(SyncedTable<DoctorsTableDescription, Doctor> {
        .name = u"doctors"_s,
        .table = _db->doctorsTable(),
        .watermark = &Doctor::Fields::updatedAt,
        .watermarkColumn = DoctorsTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { DoctorsTableColumns::fullName },
        .statusColumn = DoctorsTableColumns::isActive,
    });
    _add(SyncedTable<ExpensesTableDescription, Expense> {
        .name = u"expenses"_s,
        .table = _db->expensesTable(),
        .watermark = &Expense::Fields::updatedAt,
        .watermarkColumn = ExpensesTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { ExpensesTableColumns::amount },
    });
    _add(SyncedTable<PrescriptionsTableDescription, Prescription> {
        .name = u"prescriptions"_s,
        .table = _db->prescriptionsTable(),
        .watermark = &Prescription::Fields::createdAt,
        .watermarkColumn = PrescriptionsTableColumns::createdAt,
        .conflictMarkTakesRemote = true,
        .onPushFailure =
            [this](PrescriptionsTableData row, std::exception_ptr failure) {
                return _discardDuplicatePrescription(std::move(row), std::move(failure));
            },
    });
    _add(SyncedTable<PrescriptionItemsTableDescription, PrescriptionItem> {
        .name = u"prescription_items"_s,
        .table = _db->prescriptionItemsTable(),
        .watermark = &PrescriptionItem::Fields::createdAt,
        .watermarkColumn = PrescriptionItemsTableColumns::createdAt,
        .pushesInMadeOrder = true,
    });
    _add(SyncedTable<MedicineDispensesTableDescription, MedicineDispense> {
        .name = u"medicine_dispenses"_s,
        .table = _db->medicineDispensesTable(),
        .watermark = &MedicineDispense::Fields::createdAt,
        .watermarkColumn = MedicineDispensesTableColumns::createdAt,
    });
    _add(SyncedTable<AppointmentsTableDescription, Appointment> {
        .name = u"appointments"_s,
        .table = _db->appointmentsTable(),
        .watermark = &Appointment::Fields::updatedAt,
        .watermarkColumn = AppointmentsTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { AppointmentsTableColumns::status },
        .lookupInClinic = true,
        .statusColumn = AppointmentsTableColumns::status,
    });
    _add(SyncedTable<InvoicesTableDescription, Invoice> {
        .name = u"invoices"_s,
        .table = _db->invoicesTable(),
        .watermark = &Invoice::Fields::updatedAt,
        .watermarkColumn = InvoicesTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { InvoicesTableColumns::status },
        .lookupInClinic = true,
        .statusColumn = InvoicesTableColumns::status,
    });
    _add(SyncedTable<InvoiceItemsTableDescription, InvoiceItem> {
        .name = u"invoice_items"_s,
        .table = _db->invoiceItemsTable(),
        .watermark = &InvoiceItem::Fields::createdAt,
        .watermarkColumn = InvoiceItemsTableColumns::createdAt,
        .pushesInMadeOrder = true,
    });
    _add(SyncedTable<LabReportsTableDescription, LabReport> {
        .name = u"lab_reports"_s,
        .table = _db->labReportsTable(),
        .watermark = &LabReport::Fields::updatedAt,
        .watermarkColumn = LabReportsTableColumns::updatedAt,
        .remoteWinsWhenNewer = true,
        .conflictColumns = { LabReportsTableColumns::status },
        .lookupInClinic = true,
        .keepsLocalCreatedAt = true,
        .beforePush = [this](QString clinicId) { return _pushLabReportFiles(std::move(clinicId)); },
    });
}

SyncService::~SyncService() = default;

QCoro::Task<void> SyncService::syncAll(QString clinicId, QString userId)
{
    if (_running)
        co_return;
    const RunningFlag running(_running);
    _errors = {};
    _pushFailures.clear();
    const auto countRepeats = qScopeGuard([this] { _logRepeatedPushFailures(); });
    _pullFigures.clear();
    _pulledWrites = 0;
    if (!_sentPushesRead) {
        auto reading = _readSentPushes();
        co_await std::move(reading);
    }
    auto restoring = backend_clock_store::restore(*_db);
    co_await std::move(restoring);

    for (const auto &table : _tables) {
        auto pushing = table->push(*this, clinicId, userId);
        co_await std::move(pushing);
    }
    for (const auto &table : _tables) {
        auto pulling = table->pull(*this, clinicId);
        co_await std::move(pulling);
    }
    co_await _refreshClinicCache(clinicId);
    auto keeping = backend_clock_store::keep(*_db);
    co_await std::move(keeping);
    qCDebug(lcSync) << "run ended with" << _errors.size() << "failed items";
}

void SyncService::_recordPushError(const QString &table, const std::exception_ptr &failure)
{
    // The remote services' messages pass the phrase table once more, where each of its
    // sentences maps to itself (a failure to reach the backend stays one).
    const QString message = AppException::fromSupabase(failure).message();
    if (_pushFailures[{ table, message }]++ == 0)
        qCInfo(lcSync) << "push of a" << table << "row failed";
    _errors.append(SyncError(table, message));
}

void SyncService::_logRepeatedPushFailures() const
{
    for (auto it = _pushFailures.cbegin(); it != _pushFailures.cend(); ++it) {
        if (it.value() > 1)
            qCInfo(lcSync) << "push of" << it.value() << it.key().first << "rows failed alike in this run";
    }
}

// Sends each pending row of the clinic and writes its answer back; a failed row is recorded and
// stays pending. Whole rows go in batches of rows with the same columns, one request each; a
// batch the backend refuses goes again row by row, so that a bad row fails alone.
template<class Table, class Record>
QCoro::Task<void> SyncService::_pushTable(
    const SyncedTable<Table, Record> &synced, QString clinicId, QString userId)
{
    using Data = typename Table::Data;
    if (synced.beforePush) {
        auto preparing = synced.beforePush(clinicId);
        co_await std::move(preparing);
    }
    const Table &table = synced.table;
    auto reading = _db->select(table).where(pendingRowsOfClinic(table, clinicId)).get();
    QList<Data> rows = co_await std::move(reading);
    if constexpr (requires(const Data &row) { row.createdAt; }) {
        // Each line is stamped as it is added.
        if (synced.pushesInMadeOrder)
            std::stable_sort(rows.begin(), rows.end(),
                [](const Data &a, const Data &b) { return a.createdAt < b.createdAt; });
    }
    // Kept pushes of rows settled otherwise: a pull replaced the row, or a kill came between its
    // write-back and the forgetting.
    auto forgetting = _db->deleteRows(_db->sentPushesTable(), settledPushes(*_db, synced.name, table));
    co_await std::move(forgetting);
    // A batch's rows must send the same keys: a key one row leaves out would clear its column.
    QList<QStringList> shapes;
    QList<QList<Data>> batches;
    for (const Data &row : rows) {
        // A value the backend cannot hold, or one that every device's pull would refuse, is not
        // sent: the row fails here, run after run, until it is changed.
        if (const std::optional<QString> why
            = pulled_row_checks::pastColumnLimits(synced.name, pulled_rows::restated(row).toColumns())) {
            qCWarning(lcSync) << "a" << synced.name << "row holds a value past its column; not sent";
            _errors.append(SyncError(synced.name, unsendableRowMessage.arg(*why)));
            continue;
        }
        if (synced.statusColumn && row.localOp == statusOp) {
            auto pushing = _pushRow(synced, row, userId);
            co_await std::move(pushing);
            continue;
        }
        // The author too may be left out of one row's body.
        const QStringList keys = upsertObjectOf(row, userId).keys();
        qsizetype at = synced.pushesInMadeOrder ? shapes.lastIndexOf(keys) : shapes.indexOf(keys);
        if (synced.pushesInMadeOrder && at != shapes.size() - 1)
            at = -1;
        if (at < 0) {
            shapes.append(keys);
            batches.append(QList<Data>());
            at = shapes.size() - 1;
        }
        batches[at].append(row);
    }
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const QList<Data> &shape = batches.at(i);
        for (qsizetype from = 0; from < shape.size(); from += pushBatchSize) {
            auto pushing = _pushBatch(synced, shape.mid(from, pushBatchSize), userId);
            co_await std::move(pushing);
        }
    }
}

template<class Table, class Record>
QCoro::Task<void> SyncService::_pushBatch(
    const SyncedTable<Table, Record> &synced, QList<typename Table::Data> rows, QString userId)
{
    using Data = typename Table::Data;
    if (rows.size() == 1) {
        auto pushing = _pushRow(synced, rows.first(), userId);
        co_await std::move(pushing);
        co_return;
    }
    QList<QByteArray> bodies;
    QList<QByteArray> sent;
    bodies.reserve(rows.size());
    sent.reserve(rows.size());
    // What each push sends of the row's own columns, as the single push remembers it.
    JsonObjectBuilder columns;
    upsert_body::writeColumns(columns, rows.first());
    const QStringList sentKeys = columns.keys();
    for (const Data &row : rows) {
        bodies.append(upsertBody(row, userId));
        sent.append(columnsContent(pulled_rows::restated(row), sentKeys));
    }
    std::exception_ptr failure;
    QHash<QString, Record> answers;
    const qint64 timeoutsBefore = _timeouts;
    DateTime sentAt;
    DateTime answeredAt;
    try {
        // Remembered before the request leaves, in one commit for the batch.
        auto remembering = _db->transaction([&]() -> QCoro::Task<void> {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                auto keeping = _rememberSent(synced.name, rows.at(i).id, sentKeys, sent.at(i));
                co_await std::move(keeping);
            }
        });
        co_await std::move(remembering);
        sentAt = _db->clock().now();
        auto sending = RemoteTable(*_client, synced.name).pushMany<Record>(std::move(bodies));
        answers = co_await std::move(sending);
        answeredAt = _db->clock().now();
        // Every answer written back in one commit for the batch, the event loop let run now and
        // then.
        auto writing = _db->heldTransaction([&]() -> QCoro::Task<void> {
            QElapsedTimer slice;
            slice.start();
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const auto answer = answers.constFind(rows.at(i).id);
                if (answer == answers.cend())
                    continue;
                auto settling = _writeBackAnswer(synced, rows.at(i), *answer, sent.at(i), sentAt, answeredAt);
                co_await std::move(settling);
                if (slice.elapsed() >= mergeSliceMs) {
                    auto yielding = _db->yieldHeldTransaction();
                    co_await std::move(yielding);
                    slice.restart();
                }
            }
        });
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    // A backend that lets a request wait out its deadline would make every further one of the run
    // wait as long: the run ends with it, and the rows stay pending.
    if (failure && _timeouts > timeoutsBefore) {
        _recordPushError(synced.name, failure);
        qCInfo(lcSync) << "a batch of" << synced.name << "rows got no answer in time; the run ends";
        std::rethrow_exception(failure);
    }
    if (failure)
        qCInfo(lcSync) << "a batch of" << rows.size() << synced.name
                       << "rows failed; sending them one by one";
    for (const Data &row : rows) {
        // A row the answer left out goes again alone, as does every row of a failed batch.
        if (!failure && answers.contains(row.id))
            continue;
        auto pushing = _pushRow(synced, row, userId);
        co_await std::move(pushing);
    }
}

template<class Table, class Record>
QCoro::Task<void> SyncService::_writeBackAnswer(const SyncedTable<Table, Record> &synced,
    typename Table::Data row, Record answer, QByteArray sent, DateTime sentAt, DateTime answeredAt)
{
    // An answer about another row is no answer to this push: the row stays pending.
    if (answer.fields().id != row.id)
        throw AppException(u"The server answered the push of a %1 row with another row."_s.arg(synced.name));
    auto changes = local_rows::toRow(answer, row.clinicId);
    if constexpr (requires { changes.createdAt; }) {
        if (synced.keepsLocalCreatedAt)
            changes.createdAt = {};
    }
    std::optional<DateTime> stored;
    if constexpr (requires { changes.updatedAt; }) {
        stored = changes.updatedAt.value();
        if (stored) {
            _ownPushes[synced.name].insert(row.id, *stored);
            // The backend set this time during the exchange: the finest reading of its clock.
            BackendClock::learn(*stored, sentAt, answeredAt);
        }
    }
    auto writing = writeBack(*_db, synced.table, row, std::move(changes));
    const bool writtenBack = co_await std::move(writing);
    auto settling = _settleSentPushes(synced.name, row.id, sent, writtenBack, stored);
    co_await std::move(settling);
}

template<class Table, class Record>
QCoro::Task<void> SyncService::_pushRow(
    const SyncedTable<Table, Record> &synced, typename Table::Data row, QString userId)
{
    const RemoteTable remote(*_client, synced.name);
    std::exception_ptr failure;
    bool missingOnBackend = false;
    const qint64 timeoutsBefore = _timeouts;
    try {
        const DateTime sentAt = _db->clock().now();
        std::optional<Record> answer;
        QByteArray sent;
        // Remembered before the request leaves: its answer may be lost after the backend
        // stored it, and the pull must still know the row for the device's own.
        const auto rememberSent = [&](QStringList keys) {
            sent = columnsContent(pulled_rows::restated(row), keys);
            return _rememberSent(synced.name, row.id, std::move(keys), sent);
        };
        if (synced.statusColumn && row.localOp == statusOp) {
            auto remembering
                = rememberSent(QStringList(Table::Columns::specs()[*synced.statusColumn].sqlName));
            co_await std::move(remembering);
            auto changing = remote.changeIfPresent<Record>(row.id, statusChange(synced, row));
            answer = co_await std::move(changing);
            // The backend has no such row (lost or removed there): the change alone would
            // match nothing run after run, so the whole row goes instead.
            missingOnBackend = !answer;
            if (missingOnBackend)
                qCInfo(lcSync) << "a" << synced.name << "status change matched no row; sending the whole row";
        }
        if (!answer) {
            JsonObjectBuilder columns;
            upsert_body::writeColumns(columns, row);
            auto remembering = rememberSent(columns.keys());
            co_await std::move(remembering);
            auto sending = remote.push<Record>(upsertBody(row, userId));
            answer = co_await std::move(sending);
        }
        auto settling = _writeBackAnswer(synced, row, std::move(*answer), sent, sentAt, _db->clock().now());
        co_await std::move(settling);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A backend that lets a push wait out its deadline would make every further request of the
    // run wait as long: the run ends with it, and the row stays pending.
    if (_timeouts > timeoutsBefore) {
        _recordPushError(synced.name, failure);
        qCInfo(lcSync) << "a" << synced.name << "push got no answer in time; the run ends";
        std::rethrow_exception(failure);
    }
    if (synced.onPushFailure) {
        auto handling = synced.onPushFailure(row, failure);
        const bool handled = co_await std::move(handling);
        if (handled)
            co_return;
    }
    // A switched-off account sees no row at all: its status change matching none says nothing
    // of the record, and the refusal stands alone.
    const QString refusal = AppException::fromSupabase(failure).message();
    if (missingOnBackend && refusal != AppException::deactivatedMessage()) {
        qCInfo(lcSync) << "a" << synced.name << "row missing on the backend could not be sent whole";
        _errors.append(SyncError(synced.name, missingRowMessage.arg(refusal)));
        co_return;
    }
    _recordPushError(synced.name, failure);
}

bool SyncService::isOwnPush(const QString &table, const QString &id, const DateTime &time) const
{
    const auto pushes = _ownPushes.constFind(table);
    if (pushes == _ownPushes.cend())
        return false;
    const auto pushed = pushes->constFind(id);
    return pushed != pushes->cend() && *pushed == time;
}

QCoro::Task<void> SyncService::_readSentPushes()
{
    auto reading = _db->select(_db->sentPushesTable()).get();
    const QList<SentPushesTableData> kept = co_await std::move(reading);
    for (const SentPushesTableData &push : kept) {
        _sentPushes[push.entityTable][push.entityId].append(
            SentPush { push.sentColumns.split(u','), push.sentContent.toUtf8() });
        if (push.storedAt)
            _ownPushes[push.entityTable].insert(push.entityId, *push.storedAt);
    }
    _sentPushesRead = true;
    if (!kept.isEmpty())
        qCDebug(lcSync) << kept.size() << "pushes of an earlier start may still come back";
}

QCoro::Task<void> SyncService::_rememberSent(QString table, QString id, QStringList keys, QByteArray content)
{
    auto pushed = SentPushesTableCompanion::insert({ .entityTable = table,
        .entityId = id,
        .sentColumns = keys.join(u','),
        .sentContent = QString::fromUtf8(content) });
    // The same content sent again is one push: an absent time keeps the one an answer gave.
    auto writing = _db->upsertRow(_db->sentPushesTable(), std::move(pushed));
    co_await std::move(writing);
    QList<SentPush> &sent = _sentPushes[table][id];
    if (std::none_of(
            sent.cbegin(), sent.cend(), [&](const SentPush &push) { return push.content == content; }))
        sent.append(SentPush { std::move(keys), std::move(content) });
}

QCoro::Task<void> SyncService::_settleSentPushes(
    QString table, QString id, QByteArray answered, bool writtenBack, std::optional<DateTime> storedAt)
{
    const auto &pushes = _db->sentPushesTable();
    const SqlExpression ofRow
        = columnEquals(pushes.entityTable(), table) && columnEquals(pushes.entityId(), id);
    const SqlExpression theAnswered = columnEquals(pushes.sentContent(), QString::fromUtf8(answered));
    // Without the backend's time of it nothing tells the echo of a written-back push.
    if (writtenBack && !storedAt) {
        _sentPushes[table].remove(id);
        auto forgetting = _db->deleteRows(pushes, ofRow);
        co_await std::move(forgetting);
        co_return;
    }
    _sentPushes[table][id].removeIf([&](const SentPush &push) { return push.content != answered; });
    auto forgetting = _db->deleteRows(pushes, ofRow && !theAnswered);
    co_await std::move(forgetting);
    if (storedAt) {
        SentPushesTableCompanion stored;
        stored.storedAt = *storedAt;
        auto writing = _db->updateRows(pushes, ofRow && theAnswered, std::move(stored));
        co_await std::move(writing);
    }
}

QCoro::Task<void> SyncService::_forgetOwnPushesUpTo(QString table, DateTime watermark)
{
    const auto pushes = _ownPushes.find(table);
    if (pushes == _ownPushes.end())
        co_return;
    QStringList passed;
    for (auto pushed = pushes->cbegin(); pushed != pushes->cend(); ++pushed)
        if (pushed.value() <= watermark)
            passed.append(pushed.key());
    for (const QString &id : std::as_const(passed)) {
        pushes->remove(id);
        _sentPushes[table].remove(id);
    }
    if (pushes->isEmpty())
        _ownPushes.erase(pushes);
    if (passed.isEmpty())
        co_return;
    const auto &kept = _db->sentPushesTable();
    auto forgetting = _db->deleteRows(
        kept, columnEquals(kept.entityTable(), table) && columnAtMost(kept.storedAt(), watermark));
    co_await std::move(forgetting);
}

QCoro::Task<bool> SyncService::_discardDuplicatePrescription(
    PrescriptionsTableData row, std::exception_ptr failure)
{
    std::optional<QString> code;
    try {
        std::rethrow_exception(failure);
    } catch (const AppException &error) {
        code = error.code();
    } catch (...) {
    }
    if (code != uniqueViolation)
        co_return false;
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
    co_return true;
}

QCoro::Task<void> SyncService::_pushLabReportFiles(QString clinicId)
{
    auto all = co_await _db->getPendingLabReportFiles();
    all.removeIf([&](const LabReportsTableData &row) { return row.clinicId != clinicId; });
    const auto rows = std::move(all);
    const auto table = _db->labReportsTable();
    for (const auto &row : rows) {
        const QString localPath = row.localFilePath.value_or(QString());
        std::exception_ptr failure;
        bool uploaded = false;
        try {
            auto keying = _db->labFileKey();
            const QByteArray key = co_await std::move(keying);
            auto reading = readCachedLabFile(localPath, key);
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
                changes.updatedAt = BackendClock::now(_db->clock());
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

} // namespace tovira
