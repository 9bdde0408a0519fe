// A pending local edit against a pulled version of its row: the newer side wins by its time, the
// times compared to the microsecond, and the device's own push coming back is never newer.

#include "sync_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::rowOf;
using test::SyncDevice;
using test::TwoDevices;

DateTime remoteUpdatedAt(SupabaseClient &client, const QString &id)
{
    const QCborMap row = await(client.from(u"patients"_s).select().eq(u"id"_s, id).single().get()).toMap();
    const QString text = row.value(u"updated_at"_s).toString();
    // The backend keeps microseconds; a time without them would prove nothing here.
    EXPECT_TRUE(text.contains(u'.')) << text.toStdString();
    return DateTime::tryParse(text).value_or(DateTime());
}

class SyncMerge : public test::StandInSyncTest
{
protected:
    void SetUp() override
    {
        StandInSyncTest::SetUp();
        if (!IsSkipped())
            device = std::make_unique<SyncDevice>(*standIn, u"Ayesha Khan"_s, u"Merge Clinic"_s);
    }

    /// A patient pushed and written back; its id.
    QString pushedPatient() { return test::pushedPatient(*device, u"Original"_s, u"0300555"_s); }

    void editPatient(const QString &id, const QString &name, const DateTime &at)
    {
        test::renamePatient(*device, id, name, at);
    }

    /// A run whose patient push fails once, so its pull meets the edit still pending.
    void syncWithPatientPushFailing()
    {
        fault(*device, { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 1 } });
        device->sync();
    }

    /// Edits the patient the moment its push leaves, once; gives whether it did.
    std::shared_ptr<bool> editWhenItsPushLeaves(const QString &id, const QString &name)
    {
        auto edited = std::make_shared<bool>(false);
        QObject::connect(device->client.get(), &SupabaseClient::requestStarted, device->client.get(),
            [this, id, name, edited](const HttpRequest &request) {
                if (request.method == "POST" && request.url.path() == u"/rest/v1/patients"_s && !*edited) {
                    *edited = true;
                    editPatient(id, name, Clock::system().now());
                }
            });
        return edited;
    }

    [[nodiscard]] QString remoteName(const QString &id)
    {
        const QCborMap remote
            = await(device->client->from(u"patients"_s).select().eq(u"id"_s, id).single().get()).toMap();
        return remote.value(u"full_name"_s).toString();
    }

    void expectEditKept(const QString &id, const QString &name)
    {
        const auto kept = rowOf(*device->db, device->db->patientsTable(), id);
        EXPECT_EQ(kept->fullName, name);
        EXPECT_EQ(kept->localOp, u"update"_s);
        EXPECT_TRUE(await(device->db->select(device->db->syncConflictsTable()).get()).isEmpty());
    }

    std::unique_ptr<SyncDevice> device;
};

TEST_F(SyncMerge, PushedRowIsWrittenBackAndPulledWithTheBackendsMicroseconds)
{
    const QString id = pushedPatient();
    const DateTime stored = remoteUpdatedAt(*device->client, id);
    EXPECT_EQ(rowOf(*device->db, device->db->patientsTable(), id)->updatedAt.microsecondsSinceEpoch(),
        stored.microsecondsSinceEpoch());
    const auto watermark = await(device->db->getLastPulledAt(u"patients"_s));
    ASSERT_TRUE(watermark);
    EXPECT_EQ(watermark->microsecondsSinceEpoch(),
        stored.addSecs(-SyncService::pullOverlapSeconds).microsecondsSinceEpoch());
}

TEST_F(SyncMerge, EditInTheSameSecondAsThePushOutlivesItsEchoAfterARestart)
{
    const QString id = pushedPatient();
    // A millisecond after the backend stored the push, in the same second; the program then
    // starts again, so only the times can tell the two versions apart.
    const DateTime pushed = rowOf(*device->db, device->db->patientsTable(), id)->updatedAt;
    editPatient(id, u"Edited"_s, pushed.addMicroseconds(1000));
    device->restart();

    syncWithPatientPushFailing();
    expectEditKept(id, u"Edited"_s);
    device->sync();
    EXPECT_EQ(rowOf(*device->db, device->db->patientsTable(), id)->localOp, u"none"_s);
}

TEST_F(SyncMerge, OwnEarlierPushNeverReplacesAPendingEditWhenTheClockIsBehind)
{
    const QString id = pushedPatient();
    // The device's clock runs behind the backend's: the later edit carries an earlier time
    // than the push the backend stored before it.
    const DateTime pushed = rowOf(*device->db, device->db->patientsTable(), id)->updatedAt;
    editPatient(id, u"Edited Later"_s, pushed.addSecs(-5));

    syncWithPatientPushFailing();
    expectEditKept(id, u"Edited Later"_s);
    device->sync();
    EXPECT_EQ(remoteName(id), u"Edited Later"_s);
}

TEST_F(SyncMerge, EditMadeWhileAPushIsOnItsWayOutlivesThePushWhoseAnswerWasLost)
{
    const QString id = pushedPatient();
    editPatient(id, u"Sent"_s, Clock::system().now());
    // The backend stores the push, later than the edit below, and the connection is cut before
    // its answer arrives: nothing tells the device the time the backend gave it.
    fault(*device,
        { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "kind"_L1, u"drop"_s },
            { "executed"_L1, true }, { "times"_L1, 1 } });
    const auto edited = editWhenItsPushLeaves(id, u"Edited In Flight"_s);
    device->sync();
    ASSERT_TRUE(*edited);
    expectEditKept(id, u"Edited In Flight"_s);

    device->sync();
    EXPECT_EQ(rowOf(*device->db, device->db->patientsTable(), id)->localOp, u"none"_s);
    EXPECT_EQ(remoteName(id), u"Edited In Flight"_s);
}

TEST_F(SyncMerge, EditMadeWhileAPushIsOnItsWayOutlivesItsEchoAfterARestart)
{
    // The program stops after the backend stored the push and before any pull read it back:
    // whether the answer was lost or arrived too late to be written into the edited row, only
    // the local file can tell the next start what the push sent.
    for (const bool answerLost : { true, false }) {
        SCOPED_TRACE(answerLost ? "answer lost" : "answer arrived");
        const QString id = pushedPatient();
        editPatient(id, u"Sent"_s, Clock::system().now());
        if (answerLost)
            fault(*device,
                { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "kind"_L1, u"drop"_s },
                    { "executed"_L1, true }, { "times"_L1, 1 } });
        fault(*device, { { "table"_L1, u"patients"_s }, { "method"_L1, u"GET"_s }, { "times"_L1, 1 } });
        const auto edited = editWhenItsPushLeaves(id, u"Edited In Flight"_s);
        EXPECT_ANY_THROW(device->sync());
        ASSERT_TRUE(*edited);
        device->restart();

        syncWithPatientPushFailing();
        expectEditKept(id, u"Edited In Flight"_s);
        device->sync();
        EXPECT_EQ(rowOf(*device->db, device->db->patientsTable(), id)->localOp, u"none"_s);
        EXPECT_EQ(remoteName(id), u"Edited In Flight"_s);
        // What stays kept is the answered push, with the backend's time of it, until the
        // watermark passes that time.
        const auto &kept = device->db->sentPushesTable();
        EXPECT_TRUE(await(device->db->select(kept).where(columnIsNull(kept.storedAt())).get()).isEmpty());
    }
}

TEST_F(TwoDevices, KeptPushOfARowAPullSettledIsForgottenByTheNextRun)
{
    const QString id = test::pushedPatient(*first, u"Bilal"_s, u"0300777"_s);
    PatientsTableCompanion edit = test::renamePatient(*first, id, u"Bilal (first)"_s, Clock::system().now());
    // Stored by the backend, its answer lost: the push stays kept while its row is pending.
    fault(*first,
        { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "kind"_L1, u"drop"_s },
            { "executed"_L1, true }, { "times"_L1, 1 } });
    first->sync();
    // Kept: the push awaiting its answer (and the answered earlier one, with the backend's time).
    const auto &pushes = first->db->sentPushesTable();
    const auto unanswered
        = [&] { return await(first->db->select(pushes).where(columnIsNull(pushes.storedAt())).get()); };
    EXPECT_EQ(unanswered().size(), 1);

    // A later edit of the other device replaces the pending one: the row is settled without a
    // write-back of the kept push.
    second->sync();
    edit.fullName = u"Bilal (second)"_s;
    edit.updatedAt = Clock::system().now();
    await(test::editRow(*second->db, second->db->patientsTable(), id, edit));
    second->sync();
    fault(*first, { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 1 } });
    first->sync();
    EXPECT_EQ(rowOf(*first->db, first->db->patientsTable(), id)->fullName, u"Bilal (second)"_s);

    first->sync();
    EXPECT_TRUE(unanswered().isEmpty());
}

TEST_F(TwoDevices, NewerPendingEditSurvivesAPullOfAnOlderRemoteVersion)
{
    const QString id = test::pushedPatient(*first, u"Sana"_s, u"0300666"_s);
    second->sync();

    // The second device edits after the first one's version; its push fails, and its pull reads
    // the first one's older version again inside the overlap.
    test::renamePatient(*second, id, u"Sana (edited)"_s, Clock::system().now().addSecs(1));
    fault(*second, { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 1 } });
    second->sync();
    EXPECT_EQ(second->requestsTo("GET", u"patients"_s), 2);

    const auto kept = rowOf(*second->db, second->db->patientsTable(), id);
    EXPECT_EQ(kept->fullName, u"Sana (edited)"_s);
    EXPECT_EQ(kept->localOp, u"update"_s);
    EXPECT_TRUE(await(second->db->select(second->db->syncConflictsTable()).get()).isEmpty());

    second->sync();
    first->sync();
    EXPECT_EQ(rowOf(*first->db, first->db->patientsTable(), id)->fullName, u"Sana (edited)"_s);
}

} // namespace
} // namespace tovira
