#include "data_access_fixture.h"

#include "services/local_db/local_row_records.h"
#include "services/local_db/pending_changes_total.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using PendingChangesTotal = test::DataAccessTest;

// Fails the test instead of hanging it when a wait never ends.
template<typename T>
QString failureWithin(QCoro::Task<T> task)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the wait did not end";
        std::abort();
    });
    watchdog.start(10'000);
    return test::failureOf(std::move(task));
}

TEST_F(PendingChangesTotal, CountsWhatWaitsAndEndsWithTheFailureWhenNoCountCanReport)
{
    test::run(database->upsertRow(
        database->patientsTable(), local_rows::toRow(test::patient(u"p1"_s, u"0300"_s), u"c1"_s)));
    execute(u"UPDATE patients_table SET local_op = 'insert'"_s);
    EXPECT_EQ(test::run(pendingChangesTotal(database)), 1);

    // The database file cannot be opened: its key cannot be read.
    auto store = std::make_shared<InMemorySecureStore>();
    store->failNext(u"the secure store is locked"_s);
    QTemporaryDir empty;
    const auto unopened
        = std::make_shared<AppDatabase>(store, std::make_shared<FixedDocumentsFolder>(empty.path()), clock);
    EXPECT_TRUE(failureWithin(pendingChangesTotal(unopened)).contains(u"secure store"_s));
    test::run(unopened->close());

    // The database closes while the counts are still to run.
    QTemporaryDir elsewhere;
    const auto closing = std::make_shared<AppDatabase>(
        std::make_shared<InMemorySecureStore>(), std::make_shared<FixedDocumentsFolder>(elsewhere.path()), clock);
    auto waiting = pendingChangesTotal(closing);
    auto closingNow = closing->close();
    EXPECT_FALSE(failureWithin(std::move(waiting)).isEmpty());
    test::run(std::move(closingNow));
}

} // namespace
} // namespace tovira
