#include "sync_test_support.h"

#include "support/loopback_relay.h"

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

// A server that went away mid-session (nothing listens on its port any more): each pushed row
// and the run itself fail with the mapping's network sentence; once it is back the row goes.
TEST_F(SyncFailureMessages, AStoppedServerReadsAsUnableToConnect)
{
    test::LoopbackRelay relay(QUrl(standIn->url));
    ASSERT_TRUE(relay.start());
    test::StandIn relayed = *standIn;
    relayed.url = relay.url().toString();
    SyncDevice device(relayed, u"Nadia Shah"_s, u"Relay Clinic"_s);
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
