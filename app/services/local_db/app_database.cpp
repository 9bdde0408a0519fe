#include "services/local_db/app_database.h"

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

} // namespace

AppDatabase::AppDatabase(std::shared_ptr<SecureStore> secureStore,
    std::shared_ptr<DocumentsFolder> documentsFolder, QObject *parent)
    : AppDatabaseTables(parent)
    , _secureStore(std::move(secureStore))
    , _documentsFolder(std::move(documentsFolder))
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
    co_await awaitOpener();
    if (!self || _closed)
        throw DatabaseStateError(closedMessage);
    // Another query may have finished the native opening while this one waited.
    if (_connection)
        co_return _connection.get();
    if (_schemaError)
        std::rethrow_exception(_schemaError);
    openNative();
    co_return _connection.get();
}

QCoro::Task<void> AppDatabase::close()
{
    if (_closed)
        co_return;
    _closed = true;
    finishLiveQueries();
    if (_reading)
        _reading->close();
    if (_openerState == OpenerState::Running) {
        QPointer<AppDatabase> self(this);
        co_await qCoro(this, &AppDatabase::openerFinished);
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

void AppDatabase::openNative()
{
    const QString folder = QFileInfo(_opened.databasePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        _setupFailed = true;
        throw FileOperationError(u"Could not create the folder %1."_s.arg(folder));
    }
    sqlite3 *handle = nullptr;
    bool logged = false;
    try {
        restrictDatabaseFilesToOwner(_opened.databasePath);
        // Closed on every failure; handed to the query layer once it works.
        RawSqliteConnection raw = RawSqliteConnection::open(_opened.databasePath);
        unlock(raw, _opened.key);
        logged = tuneConnection(raw);
        handle = raw.release();
    } catch (const DatabaseLockedError &) {
        _setupFailed = true;
        _openerRetries = true;
        throw;
    } catch (...) {
        _setupFailed = true;
        throw;
    }
    _setupFailed = false;

    auto connection = std::make_unique<SqlConnection>(handle);
    try {
        checkSchema(*connection);
        createMissingIndexes(*connection);
        _patientSearchIndexed = PatientSearchIndex::ensure(*connection);
    } catch (...) {
        _schemaError = std::current_exception();
        throw;
    }
    _connection = std::move(connection);
    // Without the log a reader would hold writes back: the live lists then read here.
    if (logged) {
        _reading = std::make_unique<ReadingConnection>(readingOpener(_opened.databasePath, _opened.key));
        _reading->prepare();
    }
}

ReadingConnection *AppDatabase::readingConnection()
{
    return _closed ? nullptr : _reading.get();
}

void AppDatabase::checkSchema(SqlConnection &connection)
{
    const auto rows = connection.select(u"PRAGMA user_version;"_s);
    const qint64 *stored
        = rows.empty() || rows.front().size() == 0 ? nullptr : std::get_if<qint64>(&rows.front().at(0));
    const qint64 version = stored ? *stored : 0;
    if (version == schemaVersion)
        return;

    // The steps and the version write form one transaction: a failure leaves the file as it
    // was, so the next start runs the same steps again instead of meeting half of them done.
    connection.beginTransaction();
    try {
        if (version == 0)
            createSchema(connection);
        else
            upgradeSchema(connection, version);
        connection.execute(u"PRAGMA user_version = %1;"_s.arg(schemaVersion));
        connection.commitTransaction();
    } catch (...) {
        try {
            connection.rollbackTransaction();
        } catch (...) {
        }
        throw;
    }
}

void AppDatabase::createMissingIndexes(SqlConnection &connection)
{
    QSet<QString> tables;
    QSet<QString> present;
    for (const SqlRow &row : connection.select(u"SELECT \"type\", \"name\" FROM \"sqlite_master\";"_s))
        (readText(row.at(0), u"type") == u"index"_s ? present : tables).insert(readText(row.at(1), u"name"));
    std::vector<TableIndex> missing;
    for (TableIndex &index : indexes()) {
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
        for (const TableIndex &index : missing)
            connection.execute(index.createStatement);
        connection.commitTransaction();
    } catch (const SqlError &error) {
        connection.rollbackTransaction();
        qCWarning(lcLocalDbSql) << "The indexes could not be made:" << error.message();
    }
}

void AppDatabase::createSchema(SqlConnection &connection)
{
    for (const TableDescription *table : allSchemaEntities())
        connection.execute(table->createTableStatement());
}

void AppDatabase::upgradeSchema(SqlConnection &connection, qint64 fromVersion)
{
    const auto create
        = [&connection](const TableDescription &table) { connection.execute(table.createTableStatement()); };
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
                connection.execute(medicinesTable().addColumnStatement(column));
        }
        create(medicineDispensesTable());
    }
    if (fromVersion < 7)
        connection.execute(visitsTable().addColumnStatement(u"visit_type"_s));
}

} // namespace tovira
