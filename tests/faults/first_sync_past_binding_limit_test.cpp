// A new device's first sync of a clinic of more patients than one SQLite statement may bind
// values (32,766), with the app's UUID ids, through kills during the pull and answers cut after
// their head: it must end with every row, and every table after the patients pulled too.

#include "fault_harness.h"
#include "fault_proxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {
namespace {

QString urlOf(const FaultProxy &proxy)
{
    return u"http://supabase.localhost:"_s + QString::number(proxy.port());
}

TEST(FirstSyncPastTheBindingLimit, ClinicOfFortyThousandPatientsArrivesWholeThroughKillsAndCutAnswers)
{
    constexpr int patients = 40'000;
    constexpr std::uint32_t seed = 20261217u;
    QTemporaryDir dir;
    // PostgreSQL runs as its own user when the suite runs as root: it must reach its folder.
    QFile(dir.path()).setPermissions(QFile(dir.path()).permissions() | QFileDevice::ExeOther);
    Standin standin(dir.path() + u"/standin"_s);
    standin.start();
    FaultProxy proxyA(standin.port());
    FaultProxy proxyC(standin.port());
    Device a(u"device-a"_s, dir.path(), seed);
    Device c(u"device-c"_s, dir.path(), seed + 2);
    const QString key = standin.anonKey();
    ASSERT_EQ(a.run(urlOf(proxyA), key, { u"--sign-up"_s, u"Large Clinic"_s }), 0);
    const QString clinicId = a.account().value(u"clinic"_s).toString();

    // The clinic's history written straight into the backend, a row every few seconds back over
    // days, with a visit for every tenth patient: the visits are pulled only after the patients.
    standin.sql(
        u"set session_replication_role = replica;"
        "insert into public.patients (id, clinic_id, patient_number, full_name, mobile, created_at, "
        "updated_at)"
        " select gen_random_uuid(), '%1', 'S-' || g, 'Seeded ' || g, '0300' || lpad(g::text, 7, '0'),"
        " now() - g * interval '7 seconds', now() - g * interval '7 seconds' from generate_series(1, %2) g;"
        "insert into public.visits (id, clinic_id, patient_id, visit_date, diagnosis, created_at, updated_at)"
        " select gen_random_uuid(), '%1', p.id, p.updated_at, 'Seeded', p.updated_at, p.updated_at"
        " from public.patients p where p.clinic_id = '%1' and starts_with(p.full_name, 'Seeded ')"
        " and right(p.patient_number, 1) = '0';"_s.arg(clinicId)
            .arg(patients));
    QSet<QString> seeded;
    for (const QString &query :
        { u"select id from public.patients where clinic_id = '%1' and starts_with(full_name, 'Seeded')"_s,
            u"select id from public.visits where clinic_id = '%1' and diagnosis = 'Seeded'"_s })
        for (const QByteArray &id : standin.sql(query.arg(clinicId)).split('\n'))
            if (!id.trimmed().isEmpty())
                seeded.insert(QString::fromLatin1(id.trimmed()));
    ASSERT_EQ(seeded.size(), patients + patients / 10);

    const QString signIn
        = a.account().value(u"email"_s).toString() + u':' + a.account().value(u"password"_s).toString();
    // Killed during the patients' pages (80 of them), the first time before it signed in fully.
    int kills = 0;
    for (const auto &[mark, count] : { std::pair { 3, 400 }, std::pair { 40, 0 }, std::pair { 75, 150 } }) {
        proxyC.setPlan(
            { .rate = 0.02, .pullsOnly = true, .kind = Fault::HeadOnly, .seed = seed + std::uint32_t(mark) });
        if (c.runAndKill(urlOf(proxyC), key, { u"--sign-in"_s, signIn, u"--heal"_s }, u"pull"_s, mark, count))
            ++kills;
    }
    EXPECT_GT(kills, 0);
    // A run under the same cut answers, then healing on a sound network: one clean run must do.
    proxyC.setPlan({ .rate = 0.02, .pullsOnly = true, .kind = Fault::HeadOnly, .seed = seed + 7 });
    c.run(urlOf(proxyC), key, { u"--writes"_s, u"0"_s }, 300'000);
    proxyC.setPlan({});
    EXPECT_EQ(c.run(urlOf(proxyC), key, { u"--heal"_s }, 300'000), 0) << "device C did not heal";

    const Verdict verdict = verify(standin, clinicId, { &c }, { c.dump(urlOf(proxyC), key) }, seeded);
    std::printf("figures: kills %d, faults injected %lld, backend rows checked %lld, problems %lld\n", kills,
        static_cast<long long>(proxyC.injectedTotal()), static_cast<long long>(verdict.rowsChecked),
        static_cast<long long>(verdict.problems.size()));
    for (const QString &problem : verdict.problems.mid(0, 20))
        std::printf("  problem: %s\n", qPrintable(problem));
    EXPECT_TRUE(verdict.problems.isEmpty());
    EXPECT_GE(verdict.rowsChecked, seeded.size());
}

} // namespace
} // namespace tovira::faults
