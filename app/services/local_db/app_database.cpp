#include "services/local_db/app_database.h"

#include "platform/threads/thread_pool_task.h"
#include "services/local_db/figure_days.h"
#include "services/local_db/patient_search_index.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"
#include "services/local_db/platform/raw_sqlite_connection.h"
#include "services/local_db/platform/secure_store.h"
#include "services/local_db/sql/local_db_logging.h"
#include "services/local_db/sql/sql_errors.h"
#include "services/security/database_encryption_service.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSet>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// The connection's settings after it is unlocked: write-ahead logging, so that a write syncs
/// its log once instead of the rollback journal and the file, and a page cache that holds the
/// tables the screens scan. A relaxed sync is only safe under the log, so it follows the mode
/// the engine really took.
/// Gives whether the log is in use.
bool tuneConnection(RawSqliteConnection &raw)
{
    const auto mode = raw.query(u"PRAGMA journal_mode = WAL;"_s);
    const bool logged = !mode.isEmpty() && mode.first().value(u"journal_mode"_s).toString() == u"wal"_s;
    if (logged)
        raw.execute(u"PRAGMA synchronous = NORMAL;"_s);
    raw.execute(u"PRAGMA cache_size = -65536;"_s);
    return logged;
}

/// The database and every file beside it that holds its pages are readable by their owner only.
/// A missing database file is made empty first, as the engine gives the log and shared-memory
/// files the mode of the database file. The conversion's plaintext backup is a full copy too.
void restrictDatabaseFilesToOwner(const QString &databasePath)
{
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(databasePath)) {
        QFile created(databasePath);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            created.setPermissions(ownerOnly);
    }
    QStringList suffixes = DatabaseEncryptionService::sideFileSuffixes;
    suffixes << QString() << DatabaseEncryptionService::plaintextBackupSuffix;
    for (const QString &suffix : suffixes) {
        QFile file(databasePath + suffix);
        if (file.exists() && !file.setPermissions(ownerOnly))
            qCWarning(lcLocalDbSql) << "Could not make" << file.fileName() << "private to its owner";
    }
}

/// The opener of the reading connection: the same file and key, writes refused. A read waits
/// for a moment the log is busy (its reset after a checkpoint) instead of failing.
ReadingConnection::Opener readingOpener(QString databasePath, QString key)
{
    return [databasePath, key]() {
        RawSqliteConnection raw = RawSqliteConnection::open(databasePath);
        DatabaseEncryptionService::configureRawDatabase(raw.handle(), key);
        raw.execute(u"PRAGMA query_only = 1; PRAGMA busy_timeout = 5000; PRAGMA cache_size = -65536;"_s);
        return raw.release();
    };
}

/// A key that does not fit fails the first read of the file, which then stays as it was: it is
/// reported as the locked database it is, not as the engine's text.
void unlock(RawSqliteConnection &raw, const QString &key)
{
    try {
        DatabaseEncryptionService::configureRawDatabase(raw.handle(), key);
    } catch (const SqlError &error) {
        if ((error.code() & 0xff) != SQLITE_NOTADB)
            throw;
        qCWarning(lcLocalDbSql) << "The local database stays locked: the key in the secure store does not "
                                   "open the file (or the file is damaged); the file was not touched";
        throw DatabaseLockedError(DatabaseLockedError::Cause::KeyMismatch);
    }
}

bool isLocked(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseLockedError &) {
        return true;
    } catch (...) {
        return false;
    }
}

/// Brings the file to the current version. The steps and the version write form one
/// transaction: a failure leaves the file as it was, so the next start runs the same steps
/// again instead of meeting half of them done.
void checkSchema(SqlConnection &connection, const std::vector<QStringList> &stepsFrom)
{
    const auto rows = connection.select(u"PRAGMA user_version;"_s);
    const qint64 *stored
        = rows.empty() || rows.front().size() == 0 ? nullptr : std::get_if<qint64>(&rows.front().at(0));
    const qint64 version = stored ? *stored : 0;
    if (version == AppDatabase::schemaVersion)
        return;

    connection.beginTransaction();
    try {
        // A file of a later version keeps its tables as they are; a negative version upgrades
        // as the first one does.
        if (version < qint64(stepsFrom.size())) {
            for (const QString &statement : stepsFrom.at(version < 0 ? 1 : size_t(version)))
                connection.execute(statement);
        }
        connection.execute(u"PRAGMA user_version = %1;"_s.arg(AppDatabase::schemaVersion));
        connection.commitTransaction();
    } catch (...) {
        try {
            connection.rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

void createMissingIndexes(SqlConnection &connection, std::vector<AppDatabaseTables::TableIndex> declared)
{
    QSet<QString> tables;
    QSet<QString> present;
    for (const SqlRow &row : connection.select(u"SELECT \"type\", \"name\" FROM \"sqlite_master\";"_s))
        (readText(row.at(0), u"type") == u"index"_s ? present : tables).insert(readText(row.at(1), u"name"));
    std::vector<AppDatabaseTables::TableIndex> missing;
    for (AppDatabaseTables::TableIndex &index : declared) {
        // A file of a later version may lack a table; its other indexes still help.
        if (tables.contains(index.table) && !present.contains(index.name))
            missing.push_back(std::move(index));
    }
    if (missing.empty())
        return;

    // The indexes only make queries faster, and the schema is committed already: a file that
    // refuses one stays usable without it.
    connection.beginTransaction();
    try {
        for (const AppDatabaseTables::TableIndex &index : missing)
            connection.execute(index.createStatement);
        connection.commitTransaction();
    } catch (const SqlError &error) {
        connection.rollbackTransaction();
        qCWarning(lcLocalDbSql) << "The indexes could not be made:" << error.message();
    }
}

/// What the native opening left: the open connection, or the failure of the unlocking or of
/// the schema check.
struct NativeOpening
{
    std::unique_ptr<SqlConnection> connection;
    // Whether the write-ahead log is in use: only then may a second connection read beside it.
    bool logged = false;
    bool patientSearchIndexed = true;
    std::exception_ptr setupError;
    std::exception_ptr schemaError;
};

/// Opens, unlocks and prepares the file. It runs on the thread pool and reads nothing of the
/// database object: its statements are made beforehand on the object's thread, and no other
/// statement can reach the connection before it is handed over.
void openFile(const QString &databasePath, const QString &key, const std::vector<QStringList> &stepsFrom,
    std::vector<AppDatabaseTables::TableIndex> indexes, NativeOpening &outcome)
{
    sqlite3 *handle = nullptr;
    try {
        const QString folder = QFileInfo(databasePath).absolutePath();
        if (!QDir().mkpath(folder))
            throw FileOperationError(u"Could not create the folder %1."_s.arg(folder));
        restrictDatabaseFilesToOwner(databasePath);
        // Closed on every failure; handed to the query layer once it works.
        RawSqliteConnection raw = RawSqliteConnection::open(databasePath);
        unlock(raw, key);
        outcome.logged = tuneConnection(raw);
        handle = raw.release();
    } catch (...) {
        outcome.setupError = std::current_exception();
        return;
    }
    auto connection = std::make_unique<SqlConnection>(handle);
    try {
        checkSchema(*connection, stepsFrom);
        createMissingIndexes(*connection, std::move(indexes));
        outcome.patientSearchIndexed = PatientSearchIndex::ensure(*connection);
    } catch (...) {
        outcome.schemaError = std::current_exception();
        return;
    }
    outcome.connection = std::move(connection);
}

} // namespace

AppDatabase::AppDatabase(std::shared_ptr<SecureStore> secureStore,
    std::shared_ptr<DocumentsFolder> documentsFolder, const Clock &clock, QObject *parent)
    : AppDatabaseTables(parent)
    , _secureStore(std::move(secureStore))
    , _documentsFolder(std::move(documentsFolder))
    , _clock(&clock)
{
}

AppDatabase::~AppDatabase() = default;

AppDatabase::State AppDatabase::state() const
{
    if (_closed)
        return State::Closed;
    if (_connection && _connection->isOpen())
        return State::Open;
    if (_schemaError)
        return State::SchemaFailed;
    switch (_openerState) {
    case OpenerState::NotRun:
        return State::Made;
    case OpenerState::Failed:
        return State::OpenerFailed;
    case OpenerState::Running:
    case OpenerState::Done:
        break;
    }
    return _setupFailed ? State::SetupFailed : State::Opening;
}

QCoro::Task<SqlConnection *> AppDatabase::openedConnection()
{
    if (_closed)
        throw DatabaseStateError(closedMessage);
    if (_connection)
        co_return _connection.get();
    if (_schemaError)
        std::rethrow_exception(_schemaError);

    QPointer<AppDatabase> self(this);
    for (;;) {
        co_await awaitOpener();
        if (!self || _closed)
            throw DatabaseStateError(closedMessage);
        // Another query may have finished the native opening while this one waited.
        if (_connection)
            co_return _connection.get();
        if (_schemaError)
            std::rethrow_exception(_schemaError);
        if (!_nativeOpening)
            break;
        // One native opening at a time; after one that failed to unlock, this query tries
        // again, as the next query would.
        co_await qCoro(this, &AppDatabase::nativeOpeningFinished);
        if (!self || _closed)
            throw DatabaseStateError(closedMessage);
    }
    co_await openNative();
    if (!self || _closed)
        throw DatabaseStateError(closedMessage);
    co_return _connection.get();
}

QCoro::Task<void> AppDatabase::releaseCachedPages()
{
    if (_closed)
        co_return;
    if (_connection && _connection->isOpen())
        sqlite3_db_release_memory(_connection->handle());
    if (_reading)
        co_await _reading->releaseCachedPages();
}

QCoro::Task<void> AppDatabase::close()
{
    if (_closed)
        co_return;
    _closed = true;
    finishLiveQueries();
    QPointer<AppDatabase> self(this);
    if (_reading)
        _reading->close();
    if (_openerState == OpenerState::Running) {
        co_await qCoro(this, &AppDatabase::openerFinished);
        if (!self)
            co_return;
    }
    if (_nativeOpening) {
        co_await qCoro(this, &AppDatabase::nativeOpeningFinished);
        if (!self)
            co_return;
    }
    // The connection object stays: a statement still holding it then fails instead of
    // touching freed memory.
    if (_connection)
        _connection->close();
}

QCoro::Task<AppDatabase::OpenerResult> AppDatabase::runOpener(
    std::shared_ptr<SecureStore> secureStore, std::shared_ptr<DocumentsFolder> documentsFolder)
{
    const QString folder = co_await documentsFolder->path();
    const QString databasePath = QDir(folder).filePath(fileName);
    const QString key = co_await DatabaseEncryptionService::databaseKey(*secureStore, databasePath);
    co_await DatabaseEncryptionService::prepareLocalDatabase(databasePath, key);
    co_return OpenerResult { databasePath, key };
}

QCoro::Task<QByteArray> AppDatabase::labFileKey()
{
    QPointer<AppDatabase> self(this);
    co_await awaitOpener();
    if (!self || _closed)
        throw DatabaseStateError(closedMessage);
    co_return QMessageAuthenticationCode::hash(
        QByteArrayLiteral("tovira.lab_file_key.v1"), _opened.key.toUtf8(), QCryptographicHash::Sha256);
}

QCoro::Task<void> AppDatabase::awaitOpener()
{
    QPointer<AppDatabase> self(this);
    if (_openerRetries && _openerState != OpenerState::Running) {
        _openerRetries = false;
        _openerState = OpenerState::NotRun;
    }
    switch (_openerState) {
    case OpenerState::Done:
        co_return;
    case OpenerState::Running:
        co_await qCoro(this, &AppDatabase::openerFinished);
        if (!self)
            throw DatabaseStateError(closedMessage);
        break;
    case OpenerState::Failed:
        std::rethrow_exception(_openerError);
    case OpenerState::NotRun: {
        _openerState = OpenerState::Running;
        std::exception_ptr error;
        OpenerResult result;
        try {
            result = co_await runOpener(_secureStore, _documentsFolder);
        } catch (...) {
            error = std::current_exception();
        }
        if (!self)
            throw DatabaseStateError(closedMessage);
        if (error) {
            _openerState = OpenerState::Failed;
            _openerError = error;
            _openerRetries = isLocked(error);
        } else {
            _openerState = OpenerState::Done;
            _opened = result;
        }
        Q_EMIT openerFinished();
        break;
    }
    }
    if (_openerState == OpenerState::Failed)
        std::rethrow_exception(_openerError);
}

QCoro::Task<void> AppDatabase::openNative()
{
    // The key derivation of the unlocking alone holds a thread for a fifth of a second, and the
    // schema check and a missing index may take longer on a large file: all of it runs off
    // this thread, which keeps serving the window meanwhile.
    _nativeOpening = true;
    auto outcome = std::make_shared<NativeOpening>();
    auto opening
        = runOnThreadPool([outcome, path = _opened.databasePath, key = _opened.key, steps = schemaSteps(),
                              indexes = indexes()] { openFile(path, key, steps, indexes, *outcome); });
    QPointer<AppDatabase> self(this);
    co_await std::move(opening);
    if (!self)
        co_return;
    _nativeOpening = false;
    if (outcome->setupError) {
        _setupFailed = true;
        if (isLocked(outcome->setupError))
            _openerRetries = true;
    } else {
        _setupFailed = false;
        _schemaError = outcome->schemaError;
        _patientSearchIndexed = outcome->patientSearchIndexed;
        _connection = std::move(outcome->connection);
        // Without the log a reader would hold writes back: the live lists then read here.
        if (_connection && outcome->logged && !_closed) {
            _reading = std::make_unique<ReadingConnection>(readingOpener(_opened.databasePath, _opened.key));
            _reading->prepare();
            // The reading connection's worker checkpoints instead, once a commit leaves as many
            // pages in the log as the engine's own automatic checkpoint would wait for.
            _connection->execute(u"PRAGMA wal_autocheckpoint = 0;"_s);
            sqlite3_wal_hook(_connection->handle(), &AppDatabase::afterLoggedCommit, this);
        }
    }
    Q_EMIT nativeOpeningFinished();
    if (outcome->setupError)
        std::rethrow_exception(outcome->setupError);
    if (_schemaError)
        std::rethrow_exception(_schemaError);
}

int AppDatabase::afterLoggedCommit(void *database, sqlite3 *, const char *, int pages)
{
    // The engine's default threshold of its automatic checkpoint.
    constexpr int checkpointPages = 1000;
    if (pages >= checkpointPages) {
        if (ReadingConnection *reading = static_cast<AppDatabase *>(database)->readingConnection())
            reading->checkpointSoon();
    }
    return SQLITE_OK;
}

ReadingConnection *AppDatabase::readingConnection()
{
    return _closed ? nullptr : _reading.get();
}

std::vector<QStringList> AppDatabase::schemaSteps() const
{
    std::vector<QStringList> steps;
    QStringList creation;
    for (const TableDescription *table : allSchemaEntities())
        creation.append(table->createTableStatement());
    creation.append(FigureDays::schemaStatements());
    steps.push_back(creation);
    for (qint64 version = 1; version < schemaVersion; ++version)
        steps.push_back(upgradeStatements(version));
    return steps;
}

QStringList AppDatabase::upgradeStatements(qint64 fromVersion) const
{
    QStringList statements;
    const auto create
        = [&statements](const TableDescription &table) { statements.append(table.createTableStatement()); };
    if (fromVersion < 2) {
        create(medicinesTable());
        create(prescriptionsTable());
        create(prescriptionItemsTable());
    }
    if (fromVersion < 3) {
        create(appointmentsTable());
        create(invoicesTable());
        create(invoiceItemsTable());
        create(labReportsTable());
    }
    if (fromVersion < 4)
        create(doctorsTable());
    if (fromVersion < 5)
        create(expensesTable());
    if (fromVersion < 6) {
        // A medicines table made by the first step above already has these columns.
        if (fromVersion >= 2) {
            for (const QString &column : { u"stock_quantity"_s, u"low_stock_threshold"_s, u"unit"_s })
                statements.append(medicinesTable().addColumnStatement(column));
        }
        create(medicineDispensesTable());
    }
    if (fromVersion < 7)
        statements.append(visitsTable().addColumnStatement(u"visit_type"_s));
    if (fromVersion < 8)
        create(sentPushesTable());
    if (fromVersion < 9) {
        // Tables made by the steps above already have the column.
        if (fromVersion >= 2) {
            statements.append(prescriptionItemsTable().addColumnStatement(u"line_seq"_s));
            // Replaced by the index in the lines' order, which the opening makes.
            statements.append(u"DROP INDEX IF EXISTS \"prescription_items_table_prescription\";"_s);
        }
        if (fromVersion >= 3)
            statements.append(invoiceItemsTable().addColumnStatement(u"line_seq"_s));
    }
    // Last: it counts the rows of the tables the steps above made.
    if (fromVersion < 10)
        statements.append(FigureDays::schemaStatements());
    return statements;
}

} // namespace tovira
