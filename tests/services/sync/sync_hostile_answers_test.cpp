// A backend that answers wrongly: pages past what was asked or repeating for ever, rows the
// clinic cannot hold, rows dated past the backend's own time, rows of another clinic, a push
// answered with another row, an answer that never comes. Nothing of it is stored, and the run
// ends in a bounded time saying why.

#include "sync_test_support.h"

#include "core/errors/app_exception.h"
#include "core/utils/backend_clock.h"
#include "core/utils/clock.h"
#include "services/sync/backend_clock_store.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using test::newId;
using test::rowOf;
using test::SyncDevice;

class HostileAnswers : public test::StandInSyncTest
{
protected:
    void SetUp() override
    {
        StandInSyncTest::SetUp();
        if (IsSkipped())
            return;
        device = std::make_unique<SyncDevice>(*standIn, u"Ayesha Khan"_s, u"Hostile Clinic"_s);
        const QString id = test::pushedPatient(*device, u"Template"_s, u"0300111"_s);
        // A row exactly as the backend sends it, to bend into wrong ones.
        stored = await(device->client->from(u"patients"_s).select().eq(u"id"_s, id).single().get())
                     .toMap()
                     .toJsonObject();
    }

    [[nodiscard]] QJsonObject patient(const QString &id) const
    {
        QJsonObject row = stored;
        row.insert(u"id"_s, id);
        return row;
    }
    [[nodiscard]] QJsonArray patients(int count) const
    {
        QJsonArray rows;
        for (int i = 0; i < count; ++i)
            rows.append(patient(newId()));
        return rows;
    }
    /// The backend answers the next `times` patient pulls with these rows.
    void answerPulls(const QJsonArray &rows, int times = 1)
    {
        fault(*device,
            { { "table"_L1, u"patients"_s }, { "method"_L1, u"GET"_s }, { "status"_L1, 200 },
                { "body"_L1, rows }, { "times"_L1, times } });
    }
    /// The run's failure, in the words the user reads; empty when it completed.
    QString runFailure()
    {
        try {
            device->sync();
        } catch (const AppException &error) {
            return error.message();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
    [[nodiscard]] bool storedLocally(const QString &id) const
    {
        return rowOf(*device->db, device->db->patientsTable(), id).has_value();
    }

    std::unique_ptr<SyncDevice> device;
    QJsonObject stored;
};

TEST_F(HostileAnswers, RowThatDoesNotFitFailsTheRunSayingWhyAndIsNotStored)
{
    struct Case
    {
        const char *name;
        std::function<QJsonObject(QJsonObject)> bend;
        QString said;
    };
    const Case cases[] = {
        { "an id that is a path",
            [](QJsonObject row) {
                row.insert(u"id"_s, u"../../etc/passwd"_s);
                return row;
            },
            u"its id is not a UUID"_s },
        { "a name of a million characters",
            [](QJsonObject row) {
                row.insert(u"full_name"_s, QString(1'000'000, u'x'));
                return row;
            },
            u"its full_name is 1000000 characters long"_s },
        { "an age past the integer column",
            [](QJsonObject row) {
                row.insert(u"age"_s, 3'000'000'000.0);
                return row;
            },
            u"its age is past what the column holds"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject row = c.bend(patient(newId()));
        answerPulls({ row });
        const QString failure = runFailure();
        EXPECT_TRUE(failure.contains(u"The server sent a patients row that cannot be stored"_s))
            << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.said)) << failure.toStdString();
        EXPECT_FALSE(storedLocally(row.value(u"id"_s).toString()));
    }
    // Once the backend answers rightly again the run completes.
    EXPECT_TRUE(runFailure().isEmpty());
}

TEST_F(HostileAnswers, PageLongerThanAskedOrRepeatingForEverEndsThePull)
{
    const qsizetype before = device->requestsTo("GET", u"patients"_s);
    answerPulls(patients(int(RemoteTable::pageSize) + 1));
    EXPECT_EQ(runFailure(), u"The server sent more than 500 patients rows where at most 500 were asked for."_s);

    // The same full page for every offset: the second page brings nothing new.
    const QJsonArray page = patients(int(RemoteTable::pageSize));
    answerPulls(page, -1);
    const qsizetype asked = device->requestsTo("GET", u"patients"_s);
    EXPECT_EQ(runFailure(), u"The server sent the same patients rows again and again; the pull stopped."_s);
    clearFaults(*device);
    // Two pages, and the next one already asked for while the second was read.
    EXPECT_LE(device->requestsTo("GET", u"patients"_s) - asked, 3);
    EXPECT_GT(asked, before);
    std::printf("figures: a repeating server was asked for %lld pages\n",
        static_cast<long long>(device->requestsTo("GET", u"patients"_s) - asked));
}

TEST_F(HostileAnswers, APageSentAgainAfterManyOthersEndsThePull)
{
    // The first page comes back after 16,500 other ids, 17,000 in all: more than the first of the
    // sets that hold a pull's ids takes (16,384). It is still known as read.
    const QJsonArray first = patients(int(RemoteTable::pageSize));
    answerPulls(first);
    for (int page = 1; page < 34; ++page)
        answerPulls(patients(int(RemoteTable::pageSize)));
    answerPulls(first);
    EXPECT_EQ(runFailure(), u"The server sent the same patients rows again and again; the pull stopped."_s);
    clearFaults(*device);
}

TEST_F(HostileAnswers, APullThatStopsEndsOnlyOnceThePageItAlreadyAskedForHasEnded)
{
    // The third page is asked for while the second is read, and never answered: the pull that
    // stops at the second page must not leave that request running past the run.
    constexpr std::chrono::milliseconds deadline(1500);
    SyncDevice slow(*standIn, u"Saima"_s, u"Stopping Clinic"_s, {}, deadline);
    QSignalSpy timedOut(&slow.client->transport(), &HttpTransport::requestTimedOut);
    fault(slow,
        { { "table"_L1, u"patients"_s }, { "method"_L1, u"GET"_s }, { "kind"_L1, u"hang"_s },
            { "query"_L1, u"offset=%1"_s.arg(2 * RemoteTable::pageSize) } });
    fault(slow,
        { { "table"_L1, u"patients"_s }, { "method"_L1, u"GET"_s }, { "status"_L1, 200 },
            { "body"_L1, patients(int(RemoteTable::pageSize)) } });
    QString failure;
    try {
        slow.sync();
    } catch (const AppException &error) {
        failure = error.message();
    }
    EXPECT_EQ(failure, u"The server sent the same patients rows again and again; the pull stopped."_s);
    EXPECT_EQ(timedOut.count(), 1) << "the run ended with its third page still asked for";
    clearFaults(slow);
}

TEST_F(HostileAnswers, FarFutureAndForeignRowsAreDroppedAndTheWatermarkStaysBehindTheBackend)
{
    QJsonObject future = patient(newId());
    future.insert(u"updated_at"_s, u"9999-12-31T23:59:59.000000+00:00"_s);
    QJsonObject foreign = patient(newId());
    foreign.insert(u"clinic_id"_s, newId());
    answerPulls({ future, foreign });
    EXPECT_TRUE(runFailure().isEmpty());
    EXPECT_FALSE(storedLocally(future.value(u"id"_s).toString()));
    EXPECT_FALSE(storedLocally(foreign.value(u"id"_s).toString()));
    const auto watermark = await(device->db->getLastPulledAt(u"patients"_s));
    ASSERT_TRUE(watermark);
    EXPECT_LE(*watermark, BackendClock::backendNow(device->clock));

    // A row changed on the backend after that is still pulled.
    const QString later = test::pushedPatient(*device, u"Later"_s, u"0300222"_s);
    EXPECT_TRUE(storedLocally(later));
}

TEST_F(HostileAnswers, PushAnsweredWithAnotherRowIsAFailedPushAndTheRowStaysPending)
{
    auto local = test::localPatient(device->account.clinicId, u"Sent"_s, u"0300333"_s);
    await(device->db->upsertRow(device->db->patientsTable(), local));
    const QString id = local.id.value().value();
    const QJsonObject other = patient(newId());
    fault(*device,
        { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "status"_L1, 201 },
            { "body"_L1, other }, { "times"_L1, 1 } });
    EXPECT_TRUE(runFailure().isEmpty());
    ASSERT_EQ(device->engine->lastErrors().size(), 1);
    EXPECT_EQ(device->engine->lastErrors().first().table(), u"patients"_s);
    const auto kept = rowOf(*device->db, device->db->patientsTable(), id);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->fullName, u"Sent"_s);
    EXPECT_EQ(kept->localOp, u"insert"_s);
    EXPECT_FALSE(storedLocally(other.value(u"id"_s).toString()));
    // The next run sends it again.
    EXPECT_TRUE(runFailure().isEmpty());
    EXPECT_EQ(rowOf(*device->db, device->db->patientsTable(), id)->localOp, u"none"_s);
}

TEST_F(HostileAnswers, ServerThatNeverAnswersEndsTheRunWithinItsDeadlineWithTheNetworkMessage)
{
    constexpr std::chrono::milliseconds deadline(1500);
    SyncDevice slow(*standIn, u"Rehana"_s, u"Silent Clinic"_s, {}, deadline);
    // Two patients wait to be sent: each push, and then the pull, would wait out the deadline.
    for (const QString &name : { u"First"_s, u"Second"_s })
        await(slow.db->upsertRow(
            slow.db->patientsTable(), test::localPatient(slow.account.clinicId, name, name)));
    fault(slow, { { "table"_L1, u"patients"_s }, { "kind"_L1, u"hang"_s } });
    QElapsedTimer timer;
    timer.start();
    QString failure;
    try {
        slow.sync();
    } catch (const AppException &error) {
        failure = error.message();
    }
    const qint64 waited = timer.elapsed();
    std::printf("figures: a silent server ended the run after %lld ms (deadline %lld ms)\n",
        static_cast<long long>(waited), static_cast<long long>(deadline.count()));
    EXPECT_EQ(failure, AppException::unableToConnectMessage());
    EXPECT_LT(waited, deadline.count() * 2);
    EXPECT_EQ(test::pendingRows(*slow.db, slow.db->patientsTable(), slow.account.clinicId).size(), 2);
}

// The device clock hours off the backend's: edits are stamped in the backend's time once an
// answer has told the offset, and after a restart before any answer too.
TEST_F(HostileAnswers, EditsAreStampedInBackendTimeWhateverTheDeviceClockSays)
{
    const auto trueNow = [] {
        return DateTime::fromMicrosecondsSinceEpoch(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch())
                                                        .count());
    };
    const auto offBy = [&](const DateTime &stamped) {
        return std::llabs(stamped.microsecondsSinceEpoch() - trueNow().microsecondsSinceEpoch());
    };
    for (const qint64 shift : { -2 * 3600LL, -600LL, 2 * 3600LL }) {
        SCOPED_TRACE(shift);
        BackendClock::reset();
        device->clock.follow([&, shift] { return trueNow().addSecs(shift); });
        device->sync();
        EXPECT_LT(offBy(await(backend_clock_store::editTime(*device->db))), 2'000'000);

        // A new start keeps the offset before the backend answers again.
        BackendClock::reset();
        backend_clock_store::forgetRestored();
        device->restart();
        EXPECT_LT(offBy(await(backend_clock_store::editTime(*device->db))), 2'000'000);
        device->clock.follow(test::FakeClock::device());
    }
    BackendClock::reset();
}

// The device's own push comes back after a restart while a later edit of the row waits, stamped
// hours earlier by a clock behind the backend's: the echo is known by its kept time.
TEST_F(HostileAnswers, OwnEchoNeverReplacesALaterEditAfterARestart)
{
    const QString id = stored.value(u"id"_s).toString();
    const DateTime pushed = rowOf(*device->db, device->db->patientsTable(), id)->updatedAt;
    device->restart();
    test::renamePatient(*device, id, u"Edited After Restart"_s, pushed.addSecs(-2 * 3600));
    fault(*device, { { "table"_L1, u"patients"_s }, { "method"_L1, u"POST"_s }, { "times"_L1, 1 } });
    EXPECT_TRUE(runFailure().isEmpty());
    const auto kept = rowOf(*device->db, device->db->patientsTable(), id);
    EXPECT_EQ(kept->fullName, u"Edited After Restart"_s);
    EXPECT_EQ(kept->localOp, u"update"_s);
    EXPECT_TRUE(await(device->db->select(device->db->syncConflictsTable()).get()).isEmpty());
    EXPECT_TRUE(runFailure().isEmpty());
    const QCborMap remote
        = await(device->client->from(u"patients"_s).select().eq(u"id"_s, id).single().get()).toMap();
    EXPECT_EQ(remote.value(u"full_name"_s).toString(), u"Edited After Restart"_s);
}

} // namespace
} // namespace tovira
