#pragma once

#include "core/utils/clock.h"
#include "core/utils/date_time.h"
#include "models/reports_summary.h"
#include "services/local_db/paged_list.h"
#include "services/local_db/query_records.h"
#include "services/local_db/sql/broadcast_stream.h"
#include "services/local_db/sql/live_query.h"
#include "services/local_db/sql/select_query.h"
#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_database.h"
#include "services/local_db/sql/sql_errors.h"
#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/tables/app_database_tables.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace tovira {

class DocumentsFolder;
class SecureStore;

/// The one local database object: the seventeen tables of the encrypted file `tovira.sqlite`
/// in the documents folder, its queries and writes. Making it touches nothing; the first
/// query opens the file (key, preparation pass, unlock, settings, schema check, missing
/// indexes) and every statement waits for that opening. `close()` ends its live queries and
/// releases the file.
class AppDatabase : public AppDatabaseTables
{
    Q_OBJECT

public:
    static constexpr int schemaVersion = 10;
    static inline const QString fileName = QStringLiteral("tovira.sqlite");
    static inline const QString closedMessage
        = QStringLiteral("Can't re-open a database after closing it. Please create a new database connection "
                         "and open that instead.");

    enum class State { Made, Opening, Open, OpenerFailed, SetupFailed, SchemaFailed, Closed };
    Q_ENUM(State)

    /// Day boundaries and stamps of local rows are read from `clock`.
    AppDatabase(std::shared_ptr<SecureStore> secureStore, std::shared_ptr<DocumentsFolder> documentsFolder,
        const Clock &clock, QObject *parent = nullptr);
    ~AppDatabase() override;

    /// Waits for the opening (starting it on the first call) and gives the open connection;
    /// throws the error of a failed state.
    QCoro::Task<SqlConnection *> openedConnection() override;

    /// Gives both connections' cached pages back to the allocator. The caches fill up to their
    /// size over a clinic's long lists and would hold that memory after the screens are gone;
    /// the next read takes its pages from the file again.
    QCoro::Task<void> releaseCachedPages();

    /// Ends every live query, then closes the connection (awaiting an opening under way).
    /// Every later query fails; a second close does nothing.
    QCoro::Task<void> close();

    /// The key that seals the lab-file cache (32 bytes), derived from the database key, so that
    /// it goes with that key at sign-out. Runs the opener when it has not run.
    QCoro::Task<QByteArray> labFileKey();

    [[nodiscard]] State state() const;
    /// Whether the patient search may use its trigram index (made or checked at the opening).
    [[nodiscard]] bool patientSearchIndexed() const { return _patientSearchIndexed; }
    [[nodiscard]] const std::shared_ptr<DocumentsFolder> &documentsFolder() const { return _documentsFolder; }
    /// The store that holds this database's key (sign-out deletes the key there).
    [[nodiscard]] const std::shared_ptr<SecureStore> &secureStore() const { return _secureStore; }
    [[nodiscard]] const Clock &clock() const { return *_clock; }

#include "services/local_db/app_database_queries.inc"

Q_SIGNALS:
    /// The opener (documents folder, key, preparation pass) has ended, well or not.
    void openerFinished();
    /// The native opening (unlock, settings, schema check, indexes) has ended, well or not.
    void nativeOpeningFinished();

protected:
    ReadingConnection *readingConnection() override;

private:
    /// After each commit on the writing connection, with the pages now in the log.
    static int afterLoggedCommit(void *database, sqlite3 *, const char *, int pages);

    struct OpenerResult
    {
        QString databasePath;
        QString key;
    };
    enum class OpenerState { NotRun, Running, Done, Failed };

    static QCoro::Task<OpenerResult> runOpener(
        std::shared_ptr<SecureStore> secureStore, std::shared_ptr<DocumentsFolder> documentsFolder);
    QCoro::Task<void> awaitOpener();
    QCoro::Task<void> openNative();
    /// The statements that bring a file of each version below the current one up to it, by
    /// version: the creation step for 0, the upgrade step for the others.
    [[nodiscard]] std::vector<QStringList> schemaSteps() const;
    [[nodiscard]] QStringList upgradeStatements(qint64 fromVersion) const;

    std::shared_ptr<SecureStore> _secureStore;
    std::shared_ptr<DocumentsFolder> _documentsFolder;
    const Clock *_clock;
    OpenerState _openerState = OpenerState::NotRun;
    std::exception_ptr _openerError;
    /// The opener or the unlocking met a locked database, which was left untouched: the next
    /// query runs the opener again, so that a key put back is found without a restart.
    bool _openerRetries = false;
    OpenerResult _opened;
    bool _setupFailed = false;
    /// The native opening is running on the thread pool.
    bool _nativeOpening = false;
    std::exception_ptr _schemaError;
    std::unique_ptr<SqlConnection> _connection;
    /// Made once the file is open in log mode; closed before the writing connection.
    std::unique_ptr<ReadingConnection> _reading;
    bool _closed = false;
    bool _patientSearchIndexed = true;
};

} // namespace tovira
