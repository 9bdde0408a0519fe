#include "core/utils/local_time_zone.h"
#include "models/medicine.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/visit.h"
#include "platform/supabase/standin_accounts.h"
#include "services/database/remote_table.h"
#include "services/sync/synced_table.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

QString newId()
{
    // Without braces, so that the text equals the id the server sends back and fits the id filter
    // of a change.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Sets nothing but the id, name and mobile; the patient number and the times are left for the
// server to fill in.
Patient patientNamed(const QString &name, const QString &mobile)
{
    Patient::Fields f;
    f.id = newId();
    f.fullName = name;
    f.mobile = mobile;
    return Patient(f);
}

// The body a run sends for the row, with its author under `authorKey` when given.
template<class Data>
QByteArray bodyOf(const Data &row, const QString &authorKey = {}, const QString &author = {})
{
    JsonObjectBuilder body;
    upsert_body::writeColumns(body, row);
    // The author goes in beside the row's own columns, under the name the caller gives; rows
    // pushed without one, such as medicines, leave the key empty.
    if (!authorKey.isEmpty())
        body.add(authorKey, author);
    return body.toJson();
}

// Copies three fields only, so a change to another field of the patient would not reach the server
// through this body.
QByteArray patientBody(const Patient &patient, const QString &author)
{
    PatientsTableData row {};
    row.id = patient->id;
    row.fullName = patient->fullName;
    row.mobile = patient->mobile;
    return bodyOf(row, u"created_by"_s, author);
}

class RecordServices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        standIn = test::standIn();
        // A skip in SetUp() keeps the test body from running, so the tests may use `client`
        // without checking it.
        if (!standIn)
            GTEST_SKIP() << "no backend stand-in runs (start the tests through ctest)";
        client = std::make_unique<SupabaseClient>(test::standInOptions(*standIn));
        account = test::signUpOn(*client, u"Ayesha Khan"_s, u"Records Clinic"_s);
        // Connected after the sign-up, whose requests would otherwise be counted by the tests that
        // expect exactly one.
        QObject::connect(client.get(), &SupabaseClient::requestStarted,
            [this](const HttpRequest &request) { requests.append(request); });
    }

    // Adds patients in one request, so that a pull has many rows to page through.
    void insertPatients(int count)
    {
        QJsonArray rows;
        // The number is padded to seven digits: row 12 gets the mobile 03000000012.
        for (int i = 0; i < count; ++i)
            rows.append(QJsonObject { { "id"_L1, newId() }, { "full_name"_L1, u"Patient %1"_s.arg(i) },
                { "mobile"_L1, u"0300%1"_s.arg(i, 7, 10, QChar(u'0')) } });
        await(client->from(u"patients"_s).insert(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
        // Forgets the insert, so that the counts and positions in `requests` belong to the pull
        // that follows.
        requests.clear();
    }

    // What a pull handed on: the pages in order, and the requests sent by the time of each.
    struct Pull
    {
        QList<Patient> rows;
        QList<qsizetype> pageSizes;
        QList<bool> lastFlags;
        QList<qsizetype> requestsSeen;
    };

    // Waits for the whole pull before it returns, so the callback can safely fill the local `pull`
    // by reference.
    Pull pullPatients(DateTime since)
    {
        Pull pull;
        await(RemoteTable(*client, u"patients"_s)
                  .pullSince<Patient>(
                      u"updated_at"_s, since, &Patient::fromJson, [&](QList<Patient> page, bool last) {
                          pull.pageSizes.append(page.size());
                          pull.lastFlags.append(last);
                          // Counts everything recorded so far, not just this pull; the figures
                          // mean pages only if the list was empty at the start.
                          pull.requestsSeen.append(requests.size());
                          pull.rows.append(page);
                          return handled();
                      }));
        return pull;
    }

    // A finished task for the page callback. The callback is thus a plain function that has noted
    // everything by the time it returns, and no coroutine holds on to its captures.
    static QCoro::Task<void> handled() { co_return; }

    [[nodiscard]] qsizetype requestsTo(const QString &path) const
    {
        // Compares the path without the query, so the pages of one pull count together though
        // their offsets differ.
        return std::count_if(
            requests.begin(), requests.end(), [&](const HttpRequest &r) { return r.url.path() == path; });
    }

    std::optional<test::StandIn> standIn;
    std::unique_ptr<SupabaseClient> client;
    test::TestAccount account;
    QList<HttpRequest> requests;
};

TEST_F(RecordServices, PushedPatientComesBackWithTheServerColumns)
{
    const RemoteTable patients(*client, u"patients"_s);
    const Patient sent = patientNamed(u"Zara Malik"_s, u"03001234567"_s);
    const Patient stored = await(patients.push<Patient>(patientBody(sent, account.userId)));
    EXPECT_EQ(stored->id, sent->id);
    // The body held no patient number, so a filled one can only have come from the server.
    EXPECT_FALSE(stored->patientNumber.isEmpty());
    EXPECT_GT(stored->createdAt, DateTime::fromSecondsSinceEpoch(0));
    EXPECT_EQ(stored->updatedAt, stored->createdAt);

    // One request is enough, since the stored row comes back in the answer to the push itself.
    ASSERT_EQ(requests.size(), 1);
    const HttpRequest &push = requests.first();
    EXPECT_EQ(push.method, "POST");
    EXPECT_EQ(push.url.query(), u"select=*"_s);
    // Header names are compared without regard to case; a missing header gives an empty value,
    // which fails the comparisons below.
    const auto header = [&](const char *name) {
        for (const auto &[key, value] : push.headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return QByteArray();
    };
    // The first preference turns the POST into an upsert, the second asks for the stored row in
    // the answer. The Accept value asks for a single object instead of a list.
    EXPECT_EQ(header("Prefer"), "resolution=merge-duplicates,return=representation");
    EXPECT_EQ(header("Accept"), "application/vnd.pgrst.object+json");

    // The same id again merges into the stored row.
    Patient::Fields edited = stored.fields();
    edited.fullName = u"Zara Malik Khan"_s;
    const Patient merged = await(patients.push<Patient>(patientBody(Patient(edited), account.userId)));
    EXPECT_EQ(merged->fullName, u"Zara Malik Khan"_s);
    // The second body does not carry the number either, so the merge must leave columns it was not
    // sent as they were.
    EXPECT_EQ(merged->patientNumber, stored->patientNumber);
}

TEST_F(RecordServices, ActiveSwitchSendsOnlyThatColumn)
{
    const RemoteTable medicines(*client, u"medicines"_s);
    MedicinesTableData f {};
    f.id = newId();
    f.medicineName = u"Paracetamol"_s;
    f.strength = u"500 mg"_s;
    f.isActive = true;
    f.stockQuantity = 40;
    await(medicines.push<Medicine>(bodyOf(f)));
    requests.clear();

    const Medicine changed = await(medicines.change<Medicine>(f.id, R"({"is_active":false})"));
    EXPECT_FALSE(changed->isActive);
    // The stock was not in the PATCH body; had the change sent a whole row, this value could have
    // been overwritten.
    EXPECT_EQ(changed->stockQuantity, 40);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().method, "PATCH");
    EXPECT_EQ(requests.first().url.query(), u"id=eq.%1&select=*"_s.arg(f.id));
    EXPECT_EQ(requests.first().body, R"({"is_active":false})");
}

TEST_F(RecordServices, SecondPrescriptionForAVisitKeepsTheUniqueViolationCode)
{
    const Patient patient
        = await(RemoteTable(*client, u"patients"_s)
                    .push<Patient>(patientBody(patientNamed(u"Bilal"_s, u"0311"_s), account.userId)));
    // A prescription names a visit and a visit names a patient, so the rows are pushed in that
    // order.
    VisitsTableData v {};
    v.id = newId();
    v.patientId = patient->id;
    const Visit visit
        = await(RemoteTable(*client, u"visits"_s).push<Visit>(bodyOf(v, u"created_by"_s, account.userId)));

    const RemoteTable prescriptions(*client, u"prescriptions"_s);
    PrescriptionsTableData p {};
    p.id = newId();
    p.visitId = visit->id;
    p.patientId = patient->id;
    p.prescriptionDate = Clock::system().now();
    await(prescriptions.push<Prescription>(bodyOf(p)));
    // A new id for the same visit. With the old id the push would merge into the first
    // prescription instead of clashing with it.
    p.id = newId();
    try {
        await(prescriptions.push<Prescription>(bodyOf(p)));
        ADD_FAILURE() << "a second prescription was accepted";
    } catch (const AppException &error) {
        // 23505 is PostgreSQL's code for a unique violation; callers can tell this case by it
        // without reading the message.
        EXPECT_EQ(error.code(), u"23505"_s);
    }
}

TEST_F(RecordServices, PullPagesNewestFirstUntilAShortPageEachAskedForBeforeThePageBeforeIsHandled)
{
    // With a limit of 500, 1200 rows make pages of 500, 500 and 200, and the short third page ends
    // the pull.
    insertPatients(1200);
    const Pull pull = pullPatients(DateTime::fromSecondsSinceEpoch(0));
    EXPECT_EQ(requestsTo(u"/rest/v1/patients"_s), 3);
    EXPECT_EQ(pull.pageSizes, (QList<qsizetype> { 500, 500, 200 }));
    EXPECT_EQ(pull.lastFlags, (QList<bool> { false, false, true }));
    // The next page's request left before this page was handed on: pages overlap their handling.
    EXPECT_EQ(pull.requestsSeen, (QList<qsizetype> { 2, 3, 3 }));
    // The total and the distinct ids together show that the page borders neither drop nor repeat a
    // row.
    EXPECT_EQ(pull.rows.size(), 1200);
    QSet<QString> ids;
    for (const Patient &p : pull.rows)
        ids.insert(p->id);
    EXPECT_EQ(ids.size(), 1200) << "no row twice";
    // Compares neighbours across page borders too; equal times are allowed, as the rows were
    // inserted together.
    for (qsizetype i = 1; i < pull.rows.size(); ++i)
        ASSERT_LE(pull.rows[i]->updatedAt, pull.rows[i - 1]->updatedAt) << "row " << i;
    const QString firstQuery = requests.first().url.query(QUrl::FullyDecoded);
    EXPECT_TRUE(firstQuery.contains(u"order=updated_at.desc.nullslast&offset=0&limit=500"_s))
        << firstQuery.toStdString();
    EXPECT_TRUE(requests.last().url.query().contains(u"offset=1000&limit=500"_s));
}

TEST_F(RecordServices, PullOfAShortFirstPageSendsOneRequest)
{
    // One below the limit of 500, so the first page is already short and no second one is asked
    // for.
    insertPatients(499);
    const Pull pull = pullPatients(DateTime::fromSecondsSinceEpoch(0));
    EXPECT_EQ(pull.rows.size(), 499);
    EXPECT_EQ(pull.lastFlags, (QList<bool> { true }));
    EXPECT_EQ(requestsTo(u"/rest/v1/patients"_s), 1);
}

TEST_F(RecordServices, PullSinceALocalTimeNamesTheInstantInUtc)
{
    // Set before `since` is built, because fromLocal() reads the date and time in this zone.
    // Karachi is five hours ahead of UTC, so 10:30 becomes 05:30.
    LocalTimeZone::setForTesting(QTimeZone("Asia/Karachi"));
    const DateTime since = DateTime::fromLocal(QDate(2026, 3, 1), QTime(10, 30));
    const Pull pull = pullPatients(since);
    // Put back before the checks, since a failed ASSERT leaves the test at once and later tests
    // would run in this zone.
    LocalTimeZone::reset();
    EXPECT_TRUE(pull.rows.isEmpty());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.first().url.query().contains(u"updated_at=gt.2026-03-01T05:30:00.000Z"_s))
        << requests.first().url.query().toStdString();
}

} // namespace
} // namespace tovira
