/*
 * Checks when live queries deliver, mostly by recording the row count of the doctors list at each
 * delivery. A committed write that changed rows makes the followers of its table run again from
 * the event loop, so the tests alternate awaited writes with drainEvents and compare the recorded
 * history. Transactions hold their announcements until the outer commit, and a rollback drops
 * them. Errors reach the error handler without ending the stream, whereas closing the database
 * ends it.
 */
#include "services/local_db/sql/select_query.h"
#include "sql_test_database.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime created = DateTime::fromSecondsSinceEpoch(1'700'000'000);

// Only the id and the name built from it vary. Calling it twice with one id gives two rows that
// clash on the primary key, which the nested transaction test relies on.
DoctorsTableCompanion doctor(const QString &id)
{
    return DoctorsTableCompanion::insert({ .id = id,
        .clinicId = u"c1"_s,
        .fullName = u"Dr "_s + id,
        .createdAt = created,
        .updatedAt = created });
}

/// Follows the doctors list and counts its deliveries.
struct DoctorsWatcher
{
    // The handlers capture this, so a watcher has to stay at the same address for as long as it is
    // subscribed.
    explicit DoctorsWatcher(test::SqlTestDatabase &db)
        : subscription(
            SelectQuery(&db, db.doctorsTable())
                .orderBy(db.doctorsTable().id())
                .watch()
                .listen([this](const QList<DoctorsTableData> &rows) { deliveries.append(rows.size()); },
                    [this](std::exception_ptr) { ++errors; }, [this] { done = true; }))
    {
        // Takes in the initial result, so a new watcher already holds one entry: the row count at
        // that moment.
        test::drainEvents();
    }
    QList<qsizetype> deliveries;
    int errors = 0;
    bool done = false;
    // Has to stay the last member: the handlers write to the members above, which must be
    // initialised before listening starts.
    Subscription subscription;
};

class SqlLiveQuery : public ::testing::Test
{
protected:
    test::SqlTestDatabase db;
    const DoctorsTableDescription &doctors = db.doctorsTable();
};

TEST_F(SqlLiveQuery, DeliversAfterEachWriteThatChangedRows)
{
    DoctorsWatcher watcher(db);
    ASSERT_EQ(watcher.deliveries, QList<qsizetype> { 0 });

    test::await(db.insertRow(doctors, doctor(u"d1"_s)));
    // Deliveries wait for the event loop: nothing arrives inside the write.
    EXPECT_EQ(watcher.deliveries.size(), 1);
    test::drainEvents();
    test::await(db.upsertRow(doctors, doctor(u"d2"_s)));
    test::drainEvents();

    // Only isActive is present, so no other column is touched. The row count stays at 2, yet a
    // delivery follows, because changed content counts as well as a changed number of rows.
    DoctorsTableCompanion inactive;
    inactive.isActive = false;
    test::await(db.updateRows(doctors, columnEquals(doctors.id(), u"d1"_s), inactive));
    test::drainEvents();
    EXPECT_EQ(watcher.deliveries, (QList<qsizetype> { 0, 1, 2, 2 }));

    // An update matching nothing, an update with no present slot and a write elsewhere announce nothing.
    EXPECT_EQ(test::await(db.updateRows(doctors, columnEquals(doctors.id(), u"nobody"_s), inactive)), 0);
    EXPECT_EQ(test::await(db.updateRows(doctors, {}, DoctorsTableCompanion {})), 0);
    test::await(db.insertRow(db.expensesTable(),
        ExpensesTableCompanion::insert({ .id = u"e1"_s,
            .clinicId = u"c1"_s,
            .category = u"Rent"_s,
            .expenseDate = created,
            .createdAt = created,
            .updatedAt = created })));
    test::drainEvents();
    EXPECT_EQ(watcher.deliveries.size(), 4);

    EXPECT_EQ(test::await(db.deleteRows(doctors, columnEquals(doctors.id(), u"d2"_s))), 1);
    test::drainEvents();
    EXPECT_EQ(watcher.deliveries.last(), 1);

    // Cancelling removes the follower at once, with no turn of the event loop. The fifth entry
    // came from the delete above, and inserting d3 adds no sixth.
    watcher.subscription.cancel();
    EXPECT_EQ(db.liveFollowerCount(), 0);
    test::await(db.insertRow(doctors, doctor(u"d3"_s)));
    test::drainEvents();
    EXPECT_EQ(watcher.deliveries.size(), 5);
}

TEST_F(SqlLiveQuery, TransactionAnnouncesOnceAtCommitAndNeverOnRollback)
{
    DoctorsWatcher watcher(db);

    test::await(db.transaction([&]() -> QCoro::Task<> {
        co_await db.insertRow(doctors, doctor(u"d1"_s));
        co_await db.insertRow(doctors, doctor(u"d2"_s));
        // Runs the event loop while the transaction is open: the two inserts must still be held
        // back, leaving only the initial entry.
        test::drainEvents();
        EXPECT_EQ(watcher.deliveries.size(), 1);
    }));
    test::drainEvents();
    // The count goes straight from 0 to 2; a list with only d1 is never delivered.
    EXPECT_EQ(watcher.deliveries, (QList<qsizetype> { 0, 2 }));

    // The action's own exception comes out of the transaction unchanged, after d3 has been rolled
    // back.
    EXPECT_THROW(test::await(db.transaction([&]() -> QCoro::Task<> {
        co_await db.insertRow(doctors, doctor(u"d3"_s));
        throw std::runtime_error("stop");
    })),
        std::runtime_error);
    test::drainEvents();
    EXPECT_EQ(watcher.deliveries.size(), 2);
    EXPECT_EQ(test::await(SelectQuery(&db, doctors).get()).size(), 2);
    // A depth of 0 shows that the rollback really closed the transaction; otherwise the next one
    // would be nested inside it.
    EXPECT_EQ(db.connection().transactionDepth(), 0);
}

TEST_F(SqlLiveQuery, NestedFailureRollsBackItsSavepointOnly)
{
    DoctorsWatcher watcher(db);
    const int kept = test::await(db.transaction([&]() -> QCoro::Task<int> {
        co_await db.insertRow(doctors, doctor(u"outer"_s));
        try {
            auto writing = db.transaction([&]() -> QCoro::Task<> {
                co_await db.insertRow(doctors, doctor(u"inner"_s));
                co_await db.insertRow(doctors, doctor(u"inner"_s)); // primary-key violation
            });
            // The failure surfaces at this await. Catching it here keeps it from leaving the outer
            // action, which can then still commit.
            co_await std::move(writing);
        } catch (const SqlError &) {
        }
        // Reads inside the open outer transaction. The first "inner" row was valid by itself but
        // went with the savepoint, so the count is 1.
        co_return int((co_await SelectQuery(&db, doctors).get()).size());
    }));
    test::drainEvents();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(watcher.deliveries, (QList<qsizetype> { 0, 1 }));

    // A failure that leaves the outer action rolls everything back.
    EXPECT_THROW(test::await(db.transaction([&]() -> QCoro::Task<> {
        // This insert is valid, but the nested one clashes with the committed "outer" row and
        // nobody catches the error, so "second" is undone too and the table keeps its one row.
        co_await db.insertRow(doctors, doctor(u"second"_s));
        auto writing = db.transaction(
            [&]() -> QCoro::Task<> { co_await db.insertRow(doctors, doctor(u"outer"_s)); });
        co_await std::move(writing);
    })),
        SqlError);
    test::drainEvents();
    EXPECT_EQ(test::await(SelectQuery(&db, doctors).get()).size(), 1);
    EXPECT_EQ(watcher.deliveries.size(), 2);
}

TEST_F(SqlLiveQuery, FailingRunDeliversAnErrorAndStaysSubscribed)
{
    const auto &prescriptions = db.prescriptionsTable();
    QList<std::optional<QString>> values;
    int errors = 0;
    // Built once and used both for the stream and for the direct read further down, so the two are
    // tested on the same condition.
    const auto single = SelectQuery(&db, prescriptions).where(columnEquals(prescriptions.visitId(), u"v1"_s));
    Subscription subscription = single.watchSingleOrNull().listen(
        [&](const std::optional<PrescriptionsTableData> &row) {
            // Finding no row is a delivery too, recorded as nullopt, which is why the history
            // starts with an empty entry.
            values.append(row ? std::optional(row->id) : std::nullopt);
        },
        [&](std::exception_ptr error) {
            // An exception_ptr can only be examined by rethrowing it. Only SqlStateError is
            // counted, so the total also checks the error's type.
            try {
                std::rethrow_exception(error);
            } catch (const SqlStateError &) {
                ++errors;
            }
        });
    test::drainEvents();
    for (const QString &id : { u"r1"_s, u"r2"_s }) {
        test::await(db.insertRow(prescriptions,
            PrescriptionsTableCompanion::insert({ .id = id,
                .clinicId = u"c1"_s,
                .visitId = u"v1"_s,
                .patientId = u"p1"_s,
                .prescriptionDate = created,
                .createdAt = created })));
        // Draining inside the loop gives each insert a run of its own: r1 delivers a row, then r2
        // makes two matches and causes the error.
        test::drainEvents();
    }
    EXPECT_EQ(errors, 1);
    EXPECT_THROW(test::await(single.getSingleOrNull()), SqlStateError);

    // One match is left, so the same subscription delivers again after its error. r1 appears twice
    // in the history although the value did not change between the two deliveries.
    test::await(db.deleteRows(prescriptions, columnEquals(prescriptions.id(), u"r2"_s)));
    test::drainEvents();
    EXPECT_EQ(values, (QList<std::optional<QString>> { std::nullopt, u"r1"_s, u"r1"_s }));
}

TEST_F(SqlLiveQuery, WritesInOneTurnAreServedByOneRunAndClosingEndsStreams)
{
    DoctorsWatcher watcher(db);
    // No drainEvents between the two inserts, so one run serves both and the history skips a count
    // of 1.
    test::await(db.insertRow(doctors, doctor(u"d1"_s)));
    test::await(db.insertRow(doctors, doctor(u"d2"_s)));
    test::drainEvents();
    EXPECT_EQ(watcher.deliveries, (QList<qsizetype> { 0, 2 }));

    // Closing calls the done handler before it returns, so no drainEvents is needed before the
    // checks.
    db.close();
    EXPECT_TRUE(watcher.done);
    EXPECT_EQ(db.liveFollowerCount(), 0);
}

} // namespace
} // namespace tovira
