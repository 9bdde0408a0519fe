#include "sql_test_database.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime earlier = DateTime::fromSecondsSinceEpoch(1'700'000'000);

class PendingCount : public ::testing::Test
{
protected:
    /// Listens to a new total stream and keeps its values.
    struct Totals
    {
        explicit Totals(AppDatabase &db)
            : stream(db.watchPendingChangesCount())
            , subscription(stream.listen([this](const qint64 &total) { values.append(total); }))
        {
        }
        void settle()
        {
            // The counts run in later turns, and the total is delivered one turn after them.
            for (int i = 0; i < 3; ++i)
                test::drainEvents();
        }
        BroadcastStream<qint64> stream;
        QList<qint64> values;
        Subscription subscription;
    };

    LabReportsTableCompanion reportWithFile(const QString &id, const QString &clinic)
    {
        auto changes = test::cachedLabReport(id, clinic, u"/cache/file.pdf"_s, earlier);
        changes.localOp = u"insert"_s;
        return changes;
    }

    test::QueriesFixture f;
    AppDatabase &db = *f.db;
};

TEST_F(PendingCount, SumsThirteenCountsOfEveryClinic)
{
    Totals totals(db);
    totals.settle();
    EXPECT_EQ(totals.values, QList<qint64> { 0 });

    // A report with a waiting file counts twice: pending row and waiting file.
    test::await(db.upsertRow(db.labReportsTable(), reportWithFile(u"l1"_s, u"other clinic"_s)));
    totals.settle();
    EXPECT_EQ(totals.values.last(), 2);

    auto visit = VisitsTableCompanion::insert({ .id = u"v1"_s,
        .clinicId = u"c1"_s,
        .patientId = u"p1"_s,
        .visitDate = earlier,
        .createdAt = earlier,
        .updatedAt = earlier });
    visit.localOp = u"insert"_s;
    test::await(db.upsertRow(db.visitsTable(), visit));
    totals.settle();
    EXPECT_EQ(totals.values.last(), 3);

    // The push write-back of the visit.
    visit.localOp = u"none"_s;
    test::await(db.upsertRow(db.visitsTable(), visit));
    totals.settle();
    EXPECT_EQ(totals.values.last(), 2);

    // The file is stored: only the pending row remains.
    LabReportsTableCompanion uploaded;
    uploaded.filePath = u"c1/l1/file.pdf"_s;
    uploaded.localFilePath = std::nullopt;
    test::await(
        db.updateRows(db.labReportsTable(), columnEquals(db.labReportsTable().id(), u"l1"_s), uploaded));
    totals.settle();
    EXPECT_EQ(totals.values.last(), 1);
}

TEST_F(PendingCount, FirstValueOnlyOnceEveryCountReportedAndNothingLeftAfterCancel)
{
    test::await(db.upsertRow(db.labReportsTable(), reportWithFile(u"l1"_s, u"c1"_s)));
    {
        Totals first(db);
        Totals second(db);
        EXPECT_EQ(db.liveFollowerCount(), 26);
        first.settle();
        // Every count reported before the first total: no partial sums.
        EXPECT_EQ(first.values, QList<qint64> { 2 });
        first.subscription.cancel();
        EXPECT_EQ(db.liveFollowerCount(), 13);

        test::await(db.setDoctorActive(u"nobody"_s, true));
        test::await(db.upsertRow(db.labReportsTable(), reportWithFile(u"l2"_s, u"c1"_s)));
        second.settle();
        EXPECT_EQ(second.values.last(), 4);
        EXPECT_EQ(first.values.size(), 1);
    }
    EXPECT_EQ(db.liveFollowerCount(), 0);

    // A stream dropped before anyone listened leaves nothing behind either.
    {
        const auto unused = db.watchPendingChangesCount();
        EXPECT_EQ(db.liveFollowerCount(), 13);
    }
    EXPECT_EQ(db.liveFollowerCount(), 0);
}

} // namespace
} // namespace tovira
