#include "sync_test_support.h"

#include "support/loopback_relay.h"

#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::localPatient;
using test::SyncDevice;

const QString unableToConnect = u"Unable to connect. Please check your internet connection."_s;
const QString deactivated = u"Your account has been deactivated. Contact admin."_s;

/// Runs the device's engine once; the failure that ended the run, if any.
std::optional<AppException> runOnce(SyncDevice &device)
{
    try {
        device.sync();
    } catch (const AppException &error) {
        return error;
    }
    return std::nullopt;
}

class SyncFailureMessages : public test::StandInSyncTest
{
};

/// A device whose requests all pass a relay that the test stops and starts.
struct RelayedDevice
{
    explicit RelayedDevice(const test::StandIn &standIn)
        : relay(QUrl(standIn.url))
        , started(relay.start())
        , device(through(standIn, relay), u"Nadia Shah"_s, u"Relay Clinic"_s)
    {
    }
    static test::StandIn through(test::StandIn standIn, const test::LoopbackRelay &relay)
    {
        standIn.url = relay.url().toString();
        return standIn;
    }

    test::LoopbackRelay relay;
    bool started;
    SyncDevice device;
};

// A server that went away mid-session (nothing listens on its port any more): each pushed row
// and the run itself fail with the mapping's network sentence; once it is back the row goes.
TEST_F(SyncFailureMessages, AStoppedServerReadsAsUnableToConnect)
{
    RelayedDevice relayed(*standIn);
    ASSERT_TRUE(relayed.started);
    test::LoopbackRelay &relay = relayed.relay;
    SyncDevice &device = relayed.device;
    AppDatabase &db = *device.db;
    await(db.upsertRow(db.patientsTable(), localPatient(device.account.clinicId, u"Waiting"_s, u"0311"_s)));

    relay.stop();
    const std::optional<AppException> ended = runOnce(device);
    ASSERT_TRUE(ended) << "the pull cannot be read either";
    EXPECT_EQ(ended->message(), unableToConnect);
    EXPECT_TRUE(ended->isConnectionFailure());
    const QList<SyncError> errors = device.engine->lastErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().bulletLine(), u"• patients: "_s + unableToConnect);

    ASSERT_TRUE(relay.start());
    EXPECT_FALSE(runOnce(device));
    EXPECT_TRUE(device.engine->lastErrors().isEmpty());
    EXPECT_TRUE(test::pendingRows(db, db.patientsTable(), device.account.clinicId).isEmpty());
}

/// The lines logged under one category while alive.
class CategoryLog
{
public:
    explicit CategoryLog(const char *category)
    {
        _category = category;
        _lines = &lines;
        _previous = qInstallMessageHandler(&CategoryLog::collect);
    }
    ~CategoryLog()
    {
        qInstallMessageHandler(_previous);
        _lines = nullptr;
    }
    [[nodiscard]] qsizetype count(const QString &text) const
    {
        return std::count_if(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(text); });
    }
    QStringList lines;

private:
    static void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (_lines && context.category && qstrcmp(context.category, _category) == 0)
            _lines->append(message);
    }
    static inline const char *_category = nullptr;
    static inline QStringList *_lines = nullptr;
    QtMessageHandler _previous;
};

// Offline, every pending row's push fails alike: a run logs that once with its count, not once
// a row (a clinic's thousands of pending rows made hundreds of thousands of lines an hour).
TEST_F(SyncFailureMessages, APushFailureOfEveryRowIsLoggedOnceARun)
{
    RelayedDevice relayed(*standIn);
    ASSERT_TRUE(relayed.started);
    SyncDevice &device = relayed.device;
    AppDatabase &db = *device.db;
    for (int i = 0; i < 4; ++i) {
        await(db.upsertRow(db.patientsTable(),
            localPatient(device.account.clinicId, u"Waiting %1"_s.arg(i), u"031%1"_s.arg(i))));
    }

    relayed.relay.stop();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const CategoryLog log("tovira.sync");
        ASSERT_TRUE(runOnce(device));
        EXPECT_EQ(device.engine->lastErrors().size(), 4) << "each row still fails on its own";
        EXPECT_EQ(log.count(u"push of a \"patients\" row failed"_s), 1) << log.lines.join(u'\n').toStdString();
        EXPECT_EQ(log.count(u"push of 4 \"patients\" rows failed alike"_s), 1) << log.lines.join(u'\n').toStdString();
    }
}

// The backend refuses a switched-off account's writes; its pushes say so, and once the
// account is on again the same rows go through.
TEST_F(SyncFailureMessages, APushOfASwitchedOffAccountSaysTheAccountWasDeactivated)
{
    SyncDevice admin(*standIn, u"Admin Aslam"_s, u"Switch Clinic"_s);
    SyncDevice member(*standIn, u"Member Mehwish"_s, QString(), test::inviteCodeOf(admin));
    const auto setActive = [&](bool active) {
        await(admin.client->from(u"profiles"_s)
                  .eq(u"id"_s, member.account.userId)
                  .update(QByteArray(active ? R"({"is_active":true})" : R"({"is_active":false})")));
    };
    AppDatabase &db = *member.db;
    await(db.upsertRow(
        db.patientsTable(), localPatient(member.account.clinicId, u"Kept Locally"_s, u"0322"_s)));

    setActive(false);
    runOnce(member); // the clinic record is out of its reach too
    const QList<SyncError> errors = member.engine->lastErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().table(), u"patients"_s);
    EXPECT_EQ(errors.first().message(), deactivated);
    EXPECT_EQ(test::pendingRows(db, db.patientsTable(), member.account.clinicId).size(), 1)
        << "the row waits";

    setActive(true);
    EXPECT_FALSE(runOnce(member));
    EXPECT_TRUE(member.engine->lastErrors().isEmpty());
    EXPECT_TRUE(test::pendingRows(db, db.patientsTable(), member.account.clinicId).isEmpty());
}

} // namespace
} // namespace tovira
