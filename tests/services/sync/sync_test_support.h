#pragma once

#include "platform/supabase/standin_accounts.h"
#include "services/local_db/app_database.h"
#include "services/local_db/pending_changes_count.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "services/local_db/sql_test_database.h"
#include "services/sync/sync_service.h"
#include "support/standin_control.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace tovira::test {

inline QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

/// One device of a clinic: its own local database in a temporary documents folder, its own
/// signed-in backend client and an engine over both.
struct SyncDevice
{
    SyncDevice(const StandIn &standIn, const QString &fullName, const QString &clinicName,
        const QString &inviteCode = {}, std::optional<std::chrono::milliseconds> requestTimeout = {})
        : documents(std::make_shared<FixedDocumentsFolder>(dir.path()))
        , store(std::make_shared<InMemorySecureStore>())
        , db(std::make_shared<AppDatabase>(store, documents, clock))
        , client(std::make_unique<SupabaseClient>(options(standIn, requestTimeout)))
        , account(signUpOn(*client, fullName, clinicName, inviteCode))
        , engine(makeEngine())
    {
        QObject::connect(client.get(), &SupabaseClient::requestStarted,
            [this](const HttpRequest &request) { requests.append(request); });
    }
    ~SyncDevice() { await(db->close()); }

    SupabaseClientOptions options(const StandIn &standIn, std::optional<std::chrono::milliseconds> requestTimeout)
    {
        SupabaseClientOptions options = standInOptions(standIn);
        options.clock = &clock;
        if (requestTimeout)
            options.requestTimeout = *requestTimeout;
        return options;
    }

    /// The program starts again over the same database file: a new database object and engine.
    void restart()
    {
        await(db->close());
        db = std::make_shared<AppDatabase>(store, documents, clock);
        engine = makeEngine();
    }

    std::unique_ptr<SyncService> makeEngine() { return std::make_unique<SyncService>(db, *client); }

    void sync() { await(engine->syncAll(account.clinicId, account.userId)); }

    /// A run, giving the text of each statement it sent to the local database, each once.
    QStringList syncTracingStatements()
    {
        sqlite3 *handle = await(db->openedConnection())->handle();
        QStringList statements;
        const auto collect = [](unsigned, void *context, void *statement, void *) {
            static_cast<QStringList *>(context)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
            return 0;
        };
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, collect, &statements);
        sync();
        sqlite3_trace_v2(handle, 0, nullptr, nullptr);
        statements.removeDuplicates();
        return statements;
    }

    [[nodiscard]] qsizetype requestsTo(const QByteArray &method, const QString &table) const
    {
        return std::count_if(requests.begin(), requests.end(), [&](const HttpRequest &r) {
            return r.method == method && r.url.path() == u"/rest/v1/"_s + table;
        });
    }

    /// The device's clock: the device's own until a test moves it.
    FakeClock clock { FakeClock::device() };
    QTemporaryDir dir;
    std::shared_ptr<FixedDocumentsFolder> documents;
    std::shared_ptr<InMemorySecureStore> store;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<SupabaseClient> client;
    TestAccount account;
    std::unique_ptr<SyncService> engine;
    QList<HttpRequest> requests;
};

/// The local row with that id, of any clinic.
template<class Table>
std::optional<typename Table::Data> rowOf(AppDatabase &db, const Table &table, const QString &id)
{
    return await(db.select(table).where(columnEquals(table.id(), id)).getSingleOrNull());
}

/// The clinic's rows that the next push sends, read as the push reads them.
template<class Table>
QList<typename Table::Data> pendingRows(AppDatabase &db, const Table &table, const QString &clinicId)
{
    return await(db.select(table).where(pendingRowsOfClinic(table, clinicId)).get());
}

/// Changes some columns of one local row, as an edit on the device does.
template<class Table>
QCoro::Task<qint64> editRow(
    AppDatabase &db, Table table, const QString &id, typename Table::Companion changes)
{
    return db.updateRows(table, columnEquals(table.id(), id), std::move(changes));
}

/// The invite code of the clinic the device's user belongs to.
inline QString inviteCodeOf(const SyncDevice &device)
{
    return await(ClinicService(*device.client).getClinic(device.account.clinicId)).fields().inviteCode;
}

/// A test over the backend stand-in, skipped where none runs. The faults it sets for a
/// device's user are cleared when the test ends.
class StandInSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        standIn = test::standIn();
        if (!standIn)
            GTEST_SKIP() << "no backend stand-in runs (start the tests through ctest)";
    }
    void TearDown() override
    {
        for (const QString &user : std::as_const(faultedUsers))
            faults("DELETE", { { "user"_L1, user } });
    }

    /// The device's requests that match `body` (table, method, kind, times ...) fail.
    void fault(const SyncDevice &device, QJsonObject body)
    {
        body.insert("user"_L1, device.account.userId);
        if (!faultedUsers.contains(device.account.userId))
            faultedUsers.append(device.account.userId);
        faults("POST", body);
    }

    void clearFaults(const SyncDevice &device) { faults("DELETE", { { "user"_L1, device.account.userId } }); }

    std::optional<StandIn> standIn;

private:
    void faults(const QByteArray &method, const QJsonObject &body)
    {
        const ControlAnswer answer = standInControl(*standIn, method, u"faults"_s, body);
        EXPECT_EQ(answer.status, 204) << answer.body.data();
    }

    QStringList faultedUsers;
};

/// Two devices of one clinic: the second user joined the first one's clinic.
class TwoDevices : public StandInSyncTest
{
protected:
    void SetUp() override
    {
        StandInSyncTest::SetUp();
        if (IsSkipped())
            return;
        first = std::make_unique<SyncDevice>(*standIn, u"Ayesha Khan"_s, u"Shared Clinic"_s);
        second = std::make_unique<SyncDevice>(*standIn, u"Omar Raza"_s, QString(), inviteCodeOf(*first));
        ASSERT_EQ(second->account.clinicId, first->account.clinicId);
    }

    std::unique_ptr<SyncDevice> first;
    std::unique_ptr<SyncDevice> second;
};

inline PatientsTableCompanion localPatient(const QString &clinicId, const QString &name,
    const QString &mobile,
    DateTime at = DateTime::fromSecondsSinceEpoch(Clock::system().now().microsecondsSinceEpoch() / 1'000'000))
{
    auto row = patientRow(newId(), clinicId, name, mobile, at);
    row.localOp = u"insert"_s;
    return row;
}

/// A patient the device made and pushed; its id.
inline QString pushedPatient(SyncDevice &device, const QString &name, const QString &mobile)
{
    const auto patient = localPatient(device.account.clinicId, name, mobile);
    await(device.db->upsertRow(device.db->patientsTable(), patient));
    device.sync();
    return patient.id.value().value();
}

/// Renames the patient on the device as of `at`, an edit waiting for its push; the edit.
inline PatientsTableCompanion renamePatient(
    SyncDevice &device, const QString &id, const QString &name, const DateTime &at)
{
    PatientsTableCompanion edit;
    edit.id = id;
    edit.fullName = name;
    edit.updatedAt = at;
    edit.localOp = u"update"_s;
    await(editRow(*device.db, device.db->patientsTable(), id, edit));
    return edit;
}

} // namespace tovira::test
