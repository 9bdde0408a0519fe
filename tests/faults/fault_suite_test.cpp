// The fault suite: real driver processes, killed with SIGKILL and started again on the same
// files, talking to a stand-in of their own through a proxy that breaks exchanges, the stand-in
// crashed and started again on the same data. After healing, nothing acknowledged may be lost.

#include "fault_harness.h"
#include "fault_proxy.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {
namespace {

/// The run's seed: TOVIRA_FAULT_SEED when set (to repeat a run), else a fixed one, so that CI
/// runs the same plan every time.
std::uint32_t suiteSeed()
{
    const QString given = QProcessEnvironment::systemEnvironment().value(u"TOVIRA_FAULT_SEED"_s);
    return given.isEmpty() ? 20261216u : given.toUInt();
}

class FaultSuite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        seed = suiteSeed();
        // TOVIRA_FAULT_KEEP=1 keeps the folder (logs, dumps, driver output) to look into.
        if (!QProcessEnvironment::systemEnvironment().value(u"TOVIRA_FAULT_KEEP"_s).isEmpty()) {
            dir.setAutoRemove(false);
            std::printf("fault suite folder %s\n", qPrintable(dir.path()));
        }
        random.seed(seed);
        std::printf("fault suite seed %u (TOVIRA_FAULT_SEED repeats it)\n", seed);
        // PostgreSQL runs as its own user when the suite runs as root: it must reach its folder.
        QFile(dir.path()).setPermissions(QFile(dir.path()).permissions() | QFileDevice::ExeOther);
        standin = std::make_unique<Standin>(dir.path() + u"/standin"_s);
        standin->start();
    }

    [[nodiscard]] static QString urlOf(const FaultProxy &proxy)
    {
        return u"http://supabase.localhost:"_s + QString::number(proxy.port());
    }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    /// Heals every device in turn (twice, so each pulls what the others pushed last), then
    /// checks what they and the backend hold; prints the figures.
    Verdict healAndVerify(const QList<std::pair<Device *, FaultProxy *>> &devices, const QString &clinicId,
        const QSet<QString> &seeded = {}, const QSet<QString> &removed = {})
    {
        for (int round = 0; round < 2; ++round)
            for (const auto &[device, proxy] : devices) {
                proxy->setPlan({});
                EXPECT_EQ(device->run(urlOf(*proxy), standin->anonKey(), { u"--heal"_s }), 0)
                    << device->name().toStdString() << " did not heal";
            }
        QList<Device *> all;
        QList<QJsonObject> dumps;
        for (const auto &[device, proxy] : devices) {
            all.append(device);
            dumps.append(device->dump(urlOf(*proxy), standin->anonKey()));
        }
        Verdict verdict = verify(*standin, clinicId, all, dumps, seeded, removed);
        qint64 kills = 0;
        qint64 faults = 0;
        for (const auto &[device, proxy] : devices) {
            kills += device->kills;
            faults += proxy->injectedTotal();
        }
        std::printf("figures: kills %lld, faults injected %lld, stand-in crashes %d, writes checked %lld, "
                    "backend rows checked %lld, problems %lld\n",
            static_cast<long long>(kills), static_cast<long long>(faults), crashes,
            static_cast<long long>(verdict.writesChecked), static_cast<long long>(verdict.rowsChecked),
            static_cast<long long>(verdict.problems.size()));
        for (const QString &problem : verdict.problems.mid(0, 30))
            std::printf("  problem: %s\n", qPrintable(problem));
        if (verdict.problems.size() > 30)
            std::printf("  (%lld more problems)\n", static_cast<long long>(verdict.problems.size() - 30));
        std::fflush(stdout);
        return verdict;
    }

    QTemporaryDir dir;
    std::uint32_t seed = 0;
    std::mt19937 random;
    std::unique_ptr<Standin> standin;
    int crashes = 0;
};

// Two devices of one clinic write while they sync, the second with its clock two hours ahead;
// both are killed at random points (during a write, a push, a pull, a run's start), their
// network drops, cuts and holds answers, and the stand-in crashes once while one of them runs.
TEST_F(FaultSuite, KilledDevicesOnABadNetworkLoseNoAcknowledgedWrite)
{
    FaultProxy proxyA(standin->port());
    FaultProxy proxyB(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    Device b(u"device-b"_s, dir.path(), seed + 1);
    const bool faketime = !fakeTimeLibrary().isEmpty();
    if (faketime)
        b.setClockOffset(u"+2h"_s);
    else
        std::printf("no faketime: device B runs on the true clock\n");
    const QString key = standin->anonKey();
    ASSERT_EQ(a.run(urlOf(proxyA), key, { u"--sign-up"_s, u"Fault Clinic"_s, u"--writes"_s, u"10"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();
    ASSERT_EQ(b.run(urlOf(proxyB), key,
                  { u"--join"_s, a.account().value(u"invite"_s).toString(), u"--writes"_s, u"10"_s }),
        0);
    const qint64 refreshesBefore = proxyB.refreshes();

    QStringList lostAtKills;
    static const QStringList marks { u"write"_s, u"push"_s, u"pull"_s, u"sync start"_s };
    const QStringList work { u"--writes"_s, u"50"_s, u"--request-timeout"_s, u"2000"_s };
    for (int round = 0; round < 8; ++round) {
        for (auto [device, proxy] : { std::pair { &a, &proxyA }, std::pair { &b, &proxyB } }) {
            proxy->setPlan(
                { .rate = 0.12, .holdMs = between(500, 3000), .seed = seed + std::uint32_t(round) });
            const QString mark = marks.at(between(0, int(marks.size()) - 1));
            if (device->runAndKill(urlOf(*proxy), key, work, mark, between(1, 40), between(0, 25)))
                lostAtKills += verifyOwnWrites(*device, device->dump(urlOf(*proxy), key));
        }
        if (round == 3) {
            // The backend goes away while a device runs, and comes back on the same data.
            proxyA.setPlan({ .rate = 0.05, .seed = seed });
            a.runWithHook(urlOf(proxyA), key, work, u"push"_s, between(2, 10), [&] {
                standin->crash();
                proxyA.dropConnections();
                standin->resume();
                ++crashes;
            });
        }
    }

    for (const QString &lost : std::as_const(lostAtKills))
        std::printf("  lost on the device at a kill: %s\n", qPrintable(lost));
    EXPECT_TRUE(lostAtKills.isEmpty());
    const Verdict verdict = healAndVerify({ { &a, &proxyA }, { &b, &proxyB } }, clinicId);
    EXPECT_TRUE(verdict.problems.isEmpty());
    EXPECT_GT(verdict.writesChecked, 300);
    // A clock two hours ahead does not make every request refresh the session first.
    const qint64 refreshes = proxyB.refreshes() - refreshesBefore;
    std::printf("device B (clock %s): %lld token refreshes over %d starts\n", faketime ? "+2h" : "true",
        static_cast<long long>(refreshes), b.starts);
    EXPECT_LE(refreshes, b.starts);
}

// A new device's first sync of a clinic of thousands of rows, killed during its pull, while
// some answers lose their body after the head.
TEST_F(FaultSuite, FirstSyncOfALargeClinicThroughCutAnswersMissesNoRow)
{
    FaultProxy proxyA(standin->port());
    FaultProxy proxyC(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    Device c(u"device-c"_s, dir.path(), seed + 2);
    const QString key = standin->anonKey();
    // The account first, with no sync: the seeded history must not be older than a pull.
    ASSERT_EQ(a.run(urlOf(proxyA), key, { u"--sign-up"_s, u"Large Clinic"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();

    // The clinic's history, a row a minute back over days (so no overlap of the pull covers a
    // lost page), written straight into the backend.
    standin->sql(
        u"set session_replication_role = replica;"
        "insert into public.patients (id, clinic_id, patient_number, full_name, mobile, created_at, "
        "updated_at)"
        " select gen_random_uuid(), '%1', 'S-' || g, 'Seeded ' || g, '0300' || lpad(g::text, 7, '0'),"
        " now() - g * interval '1 minute', now() - g * interval '1 minute' from generate_series(1, 3200) g;"
        "insert into public.visits (id, clinic_id, patient_id, visit_date, diagnosis, created_at, updated_at)"
        " select gen_random_uuid(), '%1', p.id, p.updated_at, 'Seeded', p.updated_at, p.updated_at"
        " from public.patients p where p.clinic_id = '%1' and starts_with(p.full_name, 'Seeded ')"
        " and right(p.patient_number, 1) = '0';"
        "insert into public.medicines (id, clinic_id, medicine_name, stock_quantity, created_at, updated_at)"
        " select gen_random_uuid(), '%1', 'Seeded ' || g, g, now() - g * interval '3 minutes',"
        " now() - g * interval '3 minutes' from generate_series(1, 1100) g;"_s.arg(clinicId));
    QSet<QString> seeded;
    for (const QString &table : { u"patients"_s, u"visits"_s, u"medicines"_s })
        for (const QByteArray &id : standin
                                        ->sql(u"select id from public.%1 where clinic_id = '%2' and "
                                              "starts_with(%3, 'Seeded')"_s.arg(table, clinicId,
                                                  table == u"visits"_s         ? u"diagnosis"_s
                                                      : table == u"patients"_s ? u"full_name"_s
                                                                               : u"medicine_name"_s))
                                        .split('\n'))
            if (!id.trimmed().isEmpty())
                seeded.insert(QString::fromLatin1(id.trimmed()));
    ASSERT_GT(seeded.size(), 4000);

    ASSERT_EQ(a.run(urlOf(proxyA), key, { u"--writes"_s, u"10"_s }), 0);

    const QString signIn
        = a.account().value(u"email"_s).toString() + u':' + a.account().value(u"password"_s).toString();
    for (int attempt = 0; attempt < 3; ++attempt) {
        proxyC.setPlan({ .rate = 0.15,
            .pullsOnly = true,
            .kind = Fault::HeadOnly,
            .seed = seed + std::uint32_t(attempt) });
        c.runAndKill(urlOf(proxyC), key, { u"--sign-in"_s, signIn, u"--heal"_s }, u"pull"_s, between(3, 20),
            between(0, 20));
    }
    // Runs that end under the same faults (healed or not), then healing on a sound network.
    proxyC.setPlan({ .rate = 0.15, .pullsOnly = true, .kind = Fault::HeadOnly, .seed = seed + 7 });
    c.runMayFail(urlOf(proxyC), key, { u"--heal"_s });

    const Verdict verdict = healAndVerify({ { &c, &proxyC }, { &a, &proxyA } }, clinicId, seeded);
    EXPECT_TRUE(verdict.problems.isEmpty());
    EXPECT_GT(verdict.rowsChecked, 4000);
}

// The backend lost medicines and invoices the device holds as in step; the device then changes
// their status. The change must bring the rows back rather than fail for ever.
TEST_F(FaultSuite, StatusChangesOfRowsTheBackendLostAreNotStuck)
{
    FaultProxy proxy(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    const QString key = standin->anonKey();
    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--sign-up"_s, u"Lost Rows Clinic"_s, u"--writes"_s, u"60"_s }), 0);
    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--heal"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();

    QSet<QString> removed;
    const auto ids = [&](const QString &query) {
        QStringList found;
        for (const QByteArray &id : standin->sql(query.arg(clinicId)).split('\n'))
            if (!id.trimmed().isEmpty())
                found.append(QString::fromLatin1(id.trimmed()));
        return found;
    };
    const QStringList medicines
        = ids(u"select m.id from public.medicines m where m.clinic_id = '%1' and not exists"
              " (select 1 from public.medicine_dispenses d where d.medicine_id = m.id)"_s);
    const QStringList invoices = ids(u"select id from public.invoices where clinic_id = '%1'"_s);
    ASSERT_FALSE(medicines.isEmpty());
    ASSERT_FALSE(invoices.isEmpty());
    // An invoice goes with its items: the device holds them as in step and cannot know.
    for (const QString &item : ids(u"select id from public.invoice_items where clinic_id = '%1'"_s))
        removed.insert(item);
    standin->sql(u"delete from public.invoice_items where clinic_id = '%1';"
                 "delete from public.invoices where clinic_id = '%1';"
                 "delete from public.medicines m where m.clinic_id = '%1' and not exists"
                 " (select 1 from public.medicine_dispenses d where d.medicine_id = m.id);"_s.arg(clinicId));
    std::printf("the backend lost %lld medicines and %lld invoices\n",
        static_cast<long long>(medicines.size()), static_cast<long long>(invoices.size()));

    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--status-all"_s }), 0);
    const Verdict verdict = healAndVerify({ { &a, &proxy } }, clinicId, {}, removed);
    EXPECT_TRUE(verdict.problems.isEmpty());
}

// A patient is edited the moment the push of its earlier edit leaves; the backend stores that
// push, its answer is held, and the device is killed before it arrives. Started again, the
// device cannot push (the network refuses it) but pulls the stored push back, newer by its time
// than the edit: the edit must outlive it.
TEST_F(FaultSuite, EditMadeWhileItsPushIsOnItsWayOutlivesAKillBeforeTheAnswer)
{
    FaultProxy proxy(standin->port());
    Device a(u"device-a"_s, dir.path(), seed);
    const QString key = standin->anonKey();
    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--sign-up"_s, u"In Flight Clinic"_s, u"--writes"_s, u"5"_s }), 0);
    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--heal"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();

    proxy.setPlan({ .rate = 1, .pushesOnly = true, .kind = Fault::Hold, .holdMs = 15'000 });
    // Killed once the backend has answered the push, its answer held back.
    ASSERT_TRUE(a.runAndKillWhen(urlOf(proxy), key, { u"--edit-in-flight"_s }, u"edited in flight"_s, 1,
        [&proxy] { return proxy.heldAnswers() > 0; }));
    proxy.setPlan({ .rate = 1, .pushesOnly = true, .kind = Fault::Refuse });

    // The last two writes of the log: the edit that was pushed, and the one made on its way.
    QString id;
    LoggedWrite pushed;
    LoggedWrite inFlight;
    const auto patients = a.log().value(u"patients"_s);
    for (auto row = patients.cbegin(); row != patients.cend(); ++row)
        if (row->size() >= 2 && row->last().number > inFlight.number) {
            id = row.key();
            pushed = row->at(row->size() - 2);
            inFlight = row->last();
        }
    ASSERT_TRUE(pushed.acknowledged && inFlight.acknowledged);
    // The kill fell after the backend stored the push, which is later than the edit by its time.
    const QByteArray stored = standin->sql(
        u"select full_name || '|' || extract(epoch from updated_at) from public.patients where id = '%1'"_s
            .arg(id));
    const QList<QByteArray> storedParts = stored.trimmed().split('|');
    ASSERT_EQ(QString::fromUtf8(storedParts.value(0)), pushed.fields.value(u"full_name"_s).toString());
    const QJsonObject killed = a.dump(urlOf(proxy), key);
    const QStringList lost = verifyOwnWrites(a, killed);
    EXPECT_TRUE(lost.isEmpty()) << lost.join(u'\n').toStdString();
    for (const QJsonValue &row : killed.value(u"tables"_s)[u"patients"_s].toArray()) {
        if (row[u"id"_s].toString() == id) {
            ASSERT_LT(row[u"updated_at"_s].toDouble(), storedParts.value(1).toDouble());
        }
    }

    ASSERT_EQ(a.run(urlOf(proxy), key, { u"--writes"_s, u"0"_s }), 0);
    const Verdict verdict = healAndVerify({ { &a, &proxy } }, clinicId);
    EXPECT_TRUE(verdict.problems.isEmpty());
}

} // namespace
} // namespace tovira::faults
