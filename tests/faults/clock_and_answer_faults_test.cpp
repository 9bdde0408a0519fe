// Devices whose clocks are off the backend's, a backend that answers 503 or 500 after storing,
// and a backend that answers wrongly, all with real driver processes killed between runs. No
// acknowledged edit may be lost to a clock, and nothing a wrong answer carries may be stored.

#include "fault_harness.h"
#include "fault_proxy.h"

#include "support/standin_control.h"
#include "support/wait_until.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {
namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class ClockAndAnswerFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString given = QProcessEnvironment::systemEnvironment().value(u"TOVIRA_FAULT_SEED"_s);
        seed = given.isEmpty() ? 20261216u : given.toUInt();
        random.seed(seed);
        std::printf("fault suite seed %u (TOVIRA_FAULT_SEED repeats it)\n", seed);
        QFile(dir.path()).setPermissions(QFile(dir.path()).permissions() | QFileDevice::ExeOther);
        standin = std::make_unique<Standin>(dir.path() + u"/standin"_s);
        standin->start();
        QFile env(dir.path() + u"/standin/standin.env"_s);
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        for (const QByteArray &line : env.readAll().split('\n'))
            if (line.startsWith("CONTROL_TOKEN="))
                controlToken = line.mid(14);
    }

    [[nodiscard]] static QString urlOf(const FaultProxy &proxy)
    {
        return u"http://supabase.localhost:"_s + QString::number(proxy.port());
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    /// The stand-in answers the matching requests as `fault` says (status and body, or hang).
    void answerWith(const QJsonObject &fault, const QByteArray &method = "POST")
    {
        const test::ControlAnswer answer
            = test::standInControl({ standin->url(), standin->anonKey(), QString::fromLatin1(controlToken) },
                method, u"faults"_s, fault);
        EXPECT_EQ(answer.status, 204) << answer.body.toStdString();
    }
    void answerRightly() { answerWith({}, "DELETE"); }

    /// Heals the devices in turn, twice, then checks what they and the backend hold; prints
    /// the figures.
    Verdict healAndVerify(const QList<std::pair<Device *, FaultProxy *>> &devices, const QString &clinicId)
    {
        for (int round = 0; round < 2; ++round)
            for (const auto &[device, proxy] : devices) {
                proxy->setPlan({});
                EXPECT_EQ(device->run(urlOf(*proxy), standin->anonKey(), { u"--heal"_s }), 0);
            }
        QList<Device *> all;
        QList<QJsonObject> dumps;
        qint64 kills = 0;
        qint64 faults = 0;
        for (const auto &[device, proxy] : devices) {
            all.append(device);
            dumps.append(device->dump(urlOf(*proxy), standin->anonKey()));
            kills += device->kills;
            faults += proxy->injectedTotal();
        }
        Verdict verdict = verify(*standin, clinicId, all, dumps, {});
        std::printf(
            "figures: kills %lld, faults injected %lld, writes checked %lld, backend rows checked %lld, "
            "problems %lld\n",
            static_cast<long long>(kills), static_cast<long long>(faults),
            static_cast<long long>(verdict.writesChecked), static_cast<long long>(verdict.rowsChecked),
            static_cast<long long>(verdict.problems.size()));
        for (const QString &problem : verdict.problems.mid(0, 20))
            std::printf("  problem: %s\n", qPrintable(problem));
        std::fflush(stdout);
        return verdict;
    }

    /// The backend's clock, in seconds since the epoch.
    [[nodiscard]] double backendSeconds() const
    {
        return standin->sql(u"select extract(epoch from clock_timestamp())"_s).trimmed().toDouble();
    }
    void waitForBackendClock(double seconds) const
    {
        ASSERT_TRUE(test::waitUntil([&] { return backendSeconds() >= seconds; }))
            << "the backend's clock never reached " << seconds;
    }

    /// The backend's name of the patient.
    [[nodiscard]] QString backendName(const QString &id) const
    {
        return QString::fromUtf8(
            standin->sql(u"select full_name from public.patients where id = '%1'"_s.arg(id)).trimmed());
    }

    QTemporaryDir dir;
    std::uint32_t seed = 0;
    std::mt19937 random;
    std::unique_ptr<Standin> standin;
    QByteArray controlToken;
};

/// The local row of that id in a dump, or an empty object.
QJsonObject localRow(const QJsonObject &dump, const QString &table, const QString &id)
{
    for (const QJsonValue &row : dump.value(u"tables"_s)[table].toArray())
        if (row[u"id"_s].toString() == id)
            return row.toObject();
    return {};
}

// A device whose clock is behind edits a patient its last run wrote back, in a new process; the
// run's push fails and its pull brings the device's own earlier push back, later by the
// backend's time than the edit by the device's. The edit must outlive it, run after run.
TEST_F(ClockAndAnswerFaults, DeviceBehindTheBackendKeepsEveryEditOverItsOwnEcho)
{
    if (fakeTimeLibrary().isEmpty())
        GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
    for (const QString &offset : { u"-2h"_s, u"-10m"_s }) {
        SCOPED_TRACE(offset.toStdString());
        FaultProxy proxy(standin->port());
        Device a(u"behind"_s + offset, dir.path(), seed);
        a.setClockOffset(offset);
        const QString key = standin->anonKey();
        ASSERT_EQ(
            a.run(urlOf(proxy), key, { u"--sign-up"_s, u"Behind Clinic"_s, u"--writes"_s, u"10"_s }), 0);
        const QString clinicId = a.account().value(u"clinic"_s).toString();
        int lost = 0;
        constexpr int rounds = 4;
        for (int round = 0; round < rounds; ++round) {
            // The last run wrote the patient back; this new process edits it and cannot push.
            ASSERT_EQ(a.run(urlOf(proxy), key, { u"--heal"_s }), 0);
            proxy.setPlan({ .rate = 1, .pushesOnly = true, .kind = Fault::Refuse });
            a.runAndKill(urlOf(proxy), key, { u"--edit-last"_s }, u"sync end"_s, 1, between(0, 20));
            proxy.setPlan({});
            const QStringList gone = verifyOwnWrites(a, a.dump(urlOf(proxy), key));
            lost += gone.isEmpty() ? 0 : 1;
            for (const QString &what : gone)
                std::printf("  lost at %s: %s\n", qPrintable(offset), qPrintable(what));
        }
        std::printf("figures: clock %s, edits lost to the device's own echo %d of %d\n", qPrintable(offset),
            lost, rounds);
        EXPECT_EQ(lost, 0);
        const Verdict verdict = healAndVerify({ { &a, &proxy } }, clinicId);
        EXPECT_TRUE(verdict.problems.isEmpty());
    }
}

// A device whose clock is ahead made an edit that waits; another device edits the same patient
// later and pushes it. When the first device's pull meets that edit, the later one wins and the
// given-way edit is logged, whatever the first device's clock said.
TEST_F(ClockAndAnswerFaults, DeviceAheadOfTheBackendGivesWayToALaterEditOfAnother)
{
    if (fakeTimeLibrary().isEmpty())
        GTEST_SKIP() << "libfaketime is not installed (scripts/setup installs it)";
    FaultProxy proxyA(standin->port());
    FaultProxy proxyB(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    Device b(u"device-ahead"_s, dir.path(), seed + 1);
    b.setClockOffset(u"+2h"_s);
    const QString key = standin->anonKey();
    ASSERT_EQ(
        a.run(urlOf(proxyA), key, { u"--sign-up"_s, u"Two Clocks Clinic"_s, u"--writes"_s, u"5"_s }), 0);
    ASSERT_EQ(a.run(urlOf(proxyA), key, { u"--heal"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();
    const QString id = QString::fromUtf8(
        standin->sql(u"select id from public.patients where clinic_id = '%1' limit 1"_s.arg(clinicId))
            .trimmed());
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(
        b.run(urlOf(proxyB), key, { u"--join"_s, a.account().value(u"invite"_s).toString(), u"--heal"_s }),
        0);

    int laterKept = 0;
    int logged = 0;
    constexpr int rounds = 4;
    for (int round = 0; round < rounds; ++round) {
        const QString early = u"Ahead %1"_s.arg(round);
        const QString later = u"Later %1"_s.arg(round);
        proxyB.setPlan({ .rate = 1, .pushesOnly = true, .kind = Fault::Refuse });
        b.runAndKill(
            urlOf(proxyB), key, { u"--rename"_s, id + u'=' + early }, u"sync end"_s, 1, between(0, 20));
        // A device learns the backend's clock from whole-second Date headers when nothing of its own
        // comes back: edits further apart than that are ordered by when they were made.
        waitForBackendClock(backendSeconds() + 1.5);
        ASSERT_EQ(a.run(urlOf(proxyA), key, { u"--rename"_s, id + u'=' + later }), 0);
        // Its push refused again, the ahead device's pull meets the later edit.
        b.run(urlOf(proxyB), key, { u"--writes"_s, u"0"_s });
        proxyB.setPlan({});
        ASSERT_EQ(b.run(urlOf(proxyB), key, { u"--heal"_s }), 0);
        const QString stored = backendName(id);
        laterKept += stored == later ? 1 : 0;
        const QJsonObject dump = b.dump(urlOf(proxyB), key);
        for (const QJsonValue &conflict : dump.value(u"conflicts"_s).toArray())
            if (conflict[u"entity_id"_s].toString() == id
                && conflict[u"resolution"_s].toString() == u"remote_won"_s
                && conflict[u"local_snapshot_json"_s].toString().contains(early))
                ++logged;
        std::printf("  round %d: the backend holds \"%s\"\n", round, qPrintable(stored));
    }
    std::printf("figures: clock +2h, later edits kept %d of %d, given-way edits logged %d of %d\n", laterKept,
        rounds, logged, rounds);
    EXPECT_EQ(laterKept, rounds);
    EXPECT_EQ(logged, rounds);
}

// Answers of 503 and of 500 after the backend stored the push, on a device killed at random
// points: healing loses nothing acknowledged and leaves nothing pending.
TEST_F(ClockAndAnswerFaults, ServiceUnavailableAndErrorsAfterStoringLoseNoAcknowledgedWrite)
{
    FaultProxy proxy(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    const QString key = standin->anonKey();
    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--sign-up"_s, u"Error Clinic"_s, u"--writes"_s, u"10"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();
    static const QStringList marks { u"write"_s, u"push"_s, u"pull"_s, u"sync start"_s };
    const QStringList work { u"--writes"_s, u"40"_s, u"--request-timeout"_s, u"3000"_s };
    QStringList lostAtKills;
    for (int round = 0; round < 6; ++round) {
        proxy.setPlan({ .rate = 0.3,
            .pullsOnly = round % 2 == 0,
            .pushesOnly = round % 2 == 1,
            .kind = round % 2 == 0 ? Fault::Unavailable : Fault::ErrorAfterStore,
            .seed = seed + std::uint32_t(round) });
        if (a.runAndKill(urlOf(proxy), key, work, marks.at(between(0, int(marks.size()) - 1)), between(1, 30),
                between(0, 25)))
            lostAtKills += verifyOwnWrites(a, a.dump(urlOf(proxy), key));
    }
    std::printf("figures: 503 answers %lld, 500 after storing %lld (the backend had stored %lld of them)\n",
        static_cast<long long>(proxy.injected(Fault::Unavailable)),
        static_cast<long long>(proxy.injected(Fault::ErrorAfterStore)),
        static_cast<long long>(proxy.storedThenFailed()));
    // Pushes the backend stored and the device was told had failed: the case this is about.
    EXPECT_GT(proxy.storedThenFailed(), 0);
    EXPECT_TRUE(lostAtKills.isEmpty()) << lostAtKills.join(u'\n').toStdString();
    const Verdict verdict = healAndVerify({ { &a, &proxy } }, clinicId);
    EXPECT_TRUE(verdict.problems.isEmpty());
}

// The backend answers a device's pull or push wrongly; the driver is a real process, started
// again for each answer. Nothing of a wrong answer is stored, the run says why it failed, and a
// server repeating itself is not asked for ever.
TEST_F(ClockAndAnswerFaults, WrongAnswersAreRefusedAndNothingOfThemIsStored)
{
    FaultProxy proxy(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    const QString key = standin->anonKey();
    ASSERT_EQ(
        a.run(urlOf(proxy), key, { u"--sign-up"_s, u"Wrong Answers Clinic"_s, u"--writes"_s, u"10"_s }), 0);
    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--heal"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();
    const QJsonArray backendPatients = standin->rows(u"patients"_s, clinicId);
    ASSERT_FALSE(backendPatients.isEmpty());
    const QJsonObject model = backendPatients.first().toObject();
    const auto patient = [&](const QString &id) {
        QJsonObject row = model;
        row.insert(u"id"_s, id);
        row.insert(u"updated_at"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        return row;
    };
    const auto page = [&](int rows) {
        QJsonArray list;
        for (int i = 0; i < rows; ++i)
            list.append(patient(newId()));
        return list;
    };

    struct Case
    {
        QString name;
        QJsonArray rows;
        int times;
        bool runFails;
        /// Rows of a first page that looked like any other are merged before the repetition shows.
        qsizetype storedAtMost = 0;
    };
    QJsonObject future = patient(newId());
    future.insert(u"updated_at"_s, u"9999-12-31T23:59:59.000Z"_s);
    QJsonObject foreign = patient(newId());
    foreign.insert(u"clinic_id"_s, newId());
    QJsonObject badId = patient(u"../../etc/passwd"_s);
    QJsonObject oversized = patient(newId());
    oversized.insert(u"full_name"_s, QString(1'000'000, u'x'));
    const QList<Case> cases {
        { u"a page of 501 rows"_s, page(501), 1, true },
        { u"the same 500 rows for every page"_s, page(500), -1, true, 500 },
        { u"a row dated 9999-12-31"_s, { future }, 1, false },
        { u"a row of another clinic"_s, { foreign }, 1, false },
        { u"an id that is a path"_s, { badId }, 1, true },
        { u"a name of a million characters"_s, { oversized }, 1, true },
    };
    int refused = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        answerWith({ { u"table"_s, u"patients"_s }, { u"method"_s, u"GET"_s }, { u"status"_s, 200 },
            { u"body"_s, c.rows }, { u"times"_s, c.times } });
        const qint64 before = proxy.exchanges();
        QFile output(dir.path() + u"/device-a.stdout"_s);
        const qint64 saidBefore = output.size();
        a.run(urlOf(proxy), key, { u"--writes"_s, u"0"_s }, 60'000);
        const qint64 requests = proxy.exchanges() - before;
        const QByteArray said
            = output.open(QIODevice::ReadOnly) ? output.readAll().mid(saidBefore) : QByteArray();
        output.close();
        answerRightly();
        const QJsonObject dump = a.dump(urlOf(proxy), key);
        qsizetype stored = 0;
        for (const QJsonValue &row : c.rows)
            stored += localRow(dump, u"patients"_s, row[u"id"_s].toString()).isEmpty() ? 0 : 1;
        const bool failed = said.contains("sync failed The server sent");
        std::printf("figures: %s: %lld requests, %lld of %lld rows stored, run %s\n", qPrintable(c.name),
            static_cast<long long>(requests), static_cast<long long>(stored),
            static_cast<long long>(c.rows.size()), failed ? "failed saying why" : "completed");
        EXPECT_LE(stored, c.storedAtMost);
        EXPECT_EQ(failed, c.runFails);
        EXPECT_LT(requests, 60);
        refused += stored <= c.storedAtMost && failed == c.runFails ? 1 : 0;
    }

    // A push answered with another row: the edit stays pending and nothing of the other row is
    // stored.
    const QString other = newId();
    answerWith({ { u"table"_s, u"patients"_s }, { u"method"_s, u"POST"_s }, { u"status"_s, 201 },
        { u"body"_s, patient(other) }, { u"times"_s, 1 } });
    a.run(urlOf(proxy), key, { u"--edit-last"_s });
    answerRightly();
    const QJsonObject afterPush = a.dump(urlOf(proxy), key);
    const QStringList lost = verifyOwnWrites(a, afterPush);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u'\n').toStdString();
    EXPECT_TRUE(localRow(afterPush, u"patients"_s, other).isEmpty());
    EXPECT_GT(afterPush.value(u"pending"_s).toInteger(), 0);
    std::printf("figures: a push answered with another row: pending after it %lld, other row stored %s\n",
        static_cast<long long>(afterPush.value(u"pending"_s).toInteger()),
        localRow(afterPush, u"patients"_s, other).isEmpty() ? "no" : "yes");
    std::printf(
        "figures: wrong pull answers refused %d of %lld\n", refused, static_cast<long long>(cases.size()));

    const Verdict verdict = healAndVerify({ { &a, &proxy } }, clinicId);
    EXPECT_TRUE(verdict.problems.isEmpty());
}

} // namespace
} // namespace tovira::faults
