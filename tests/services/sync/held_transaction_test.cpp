// A long local batch in one transaction that lets the event loop run: a write of someone else
// started meanwhile waits for the batch's end, and neither joins its transaction nor goes with
// its rollback; the patient search index catches up on such a batch in slices.

#include "services/local_db/app_database.h"
#include "services/local_db/patient_search_index.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "services/local_db/sql_test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

TEST(HeldTransaction, AWriteStartedWhileItYieldsWaitsForItsEndAndOutlivesItsRollback)
{
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "rolled back" : "committed");
        test::SqlTestDatabase db;
        const auto &patients = db.patientsTable();
        const DateTime at = DateTime::fromSecondsSinceEpoch(1'700'000'000);
        std::optional<QCoro::Task<qint64>> other;
        bool otherSawTransaction = true;
        const auto otherWrite = [&]() -> QCoro::Task<qint64> {
            const qint64 row
                = co_await db.insertRow(patients, test::patientRow(u"other"_s, u"c1"_s, u"O"_s, u"1"_s, at));
            otherSawTransaction = db.isInTransaction();
            co_return row;
        };
        std::exception_ptr failure;
        try {
            await(db.heldTransaction([&]() -> QCoro::Task<void> {
                co_await db.insertRow(patients, test::patientRow(u"held"_s, u"c1"_s, u"H"_s, u"2"_s, at));
                // Started by the event loop during the yield, as an edit on the screen would be.
                QTimer::singleShot(0, [&] { other.emplace(otherWrite()); });
                for (int turn = 0; turn < 5; ++turn)
                    co_await db.yieldHeldTransaction();
                EXPECT_TRUE(other.has_value());
                // The other write waits: the batch alone is in the file's transaction.
                EXPECT_EQ((co_await db.select(patients).get()).size(), 1);
                if (fails)
                    throw std::runtime_error("the batch failed");
            }));
        } catch (const std::runtime_error &) {
            failure = std::current_exception();
        }
        EXPECT_EQ(failure != nullptr, fails);
        ASSERT_TRUE(other.has_value());
        await(std::move(*other));
        EXPECT_FALSE(otherSawTransaction);
        QStringList ids;
        for (const auto &row : await(db.select(patients).get()))
            ids.append(row.id);
        ids.sort();
        const QStringList expected
            = fails ? QStringList { u"other"_s } : QStringList { u"held"_s, u"other"_s };
        EXPECT_EQ(ids, expected);
    }
}

// Two held transactions end in one turn of the event loop (a page's merge, then the next page's
// short one) while a write waits for its turn: the write is resumed once and runs once, after
// both; a second resume would run a coroutine that had already finished.
TEST(HeldTransaction, AWriteWaitingThroughTwoEndsInOneTurnResumesOnce)
{
    test::SqlTestDatabase db;
    const auto &patients = db.patientsTable();
    const DateTime at = DateTime::fromSecondsSinceEpoch(1'700'000'000);
    std::optional<QCoro::Task<void>> waiting;
    int writes = 0;
    const auto otherWrite = [&db, &patients, &writes, at]() -> QCoro::Task<void> {
        co_await db.insertRow(patients, test::patientRow(u"other"_s, u"c1"_s, u"O"_s, u"1"_s, at));
        ++writes;
    };
    await([&]() -> QCoro::Task<void> {
        co_await db.heldTransaction([&]() -> QCoro::Task<void> {
            co_await db.insertRow(patients, test::patientRow(u"first"_s, u"c1"_s, u"F"_s, u"2"_s, at));
            QTimer::singleShot(0, [&] { waiting.emplace(otherWrite()); });
            for (int turn = 0; turn < 3; ++turn)
                co_await db.yieldHeldTransaction();
        });
        // No turn of the event loop between the two ends.
        co_await db.heldTransaction([&]() -> QCoro::Task<void> {
            co_await db.insertRow(patients, test::patientRow(u"second"_s, u"c1"_s, u"S"_s, u"3"_s, at));
        });
    }());
    ASSERT_TRUE(waiting.has_value());
    await(std::move(*waiting));
    // Turns enough for any further resume to have come.
    for (int turn = 0; turn < 5; ++turn)
        await(QCoro::sleepFor(std::chrono::milliseconds(0)));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(await(db.select(patients).get()).size(), 3);
}

} // namespace
} // namespace tovira

namespace tovira {
namespace {

using test::await;

/// The patients a search of the clinic finds now.
qsizetype found(AppDatabase &db, const QString &clinic, const QString &text)
{
    std::optional<qsizetype> count;
    auto live = db.watchPatients(clinic, text);
    auto subscription = live.listen([&](const QList<PatientsTableData> &rows) { count = rows.size(); });
    QDeadlineTimer deadline(30'000);
    while (!count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return count.value_or(-1);
}

/// The index's own merging at each commit: 4 (the engine's default) unless a batch left it off.
qint64 automerge(AppDatabase &db)
{
    SqlConnection *connection = await(db.openedConnection());
    const auto rows
        = connection->select(u"SELECT v FROM patient_search_config WHERE k = 'automerge';"_s);
    return rows.empty() ? 4 : readInteger(rows.front().at(0), u"automerge");
}

class SlicedSearchCatchUp : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    AppDatabase db { std::make_shared<InMemorySecureStore>(), std::make_shared<FixedDocumentsFolder>(dir.path()),
        Clock::system() };
    const PatientsTableDescription &patients = db.patientsTable();
    const DateTime at = DateTime::fromSecondsSinceEpoch(1'700'000'000);
};

// The search index catches up on a long batch in slices, the event loop running between them:
// renamed patients are found by their new name only, new ones at all, the others as before.
TEST_F(SlicedSearchCatchUp, RenamedAndNewPatientsAreFoundByWhatTheyHoldNow)
{
    QStringList ids;
    await(db.transaction([&]() -> QCoro::Task<void> {
        for (int i = 0; i < 450; ++i) {
            ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
            co_await db.insertRow(
                patients, test::patientRow(ids.last(), u"c1"_s, u"Original %1"_s.arg(i), u"0300"_s, at));
        }
    }));
    int slices = 0;
    await(db.heldTransaction([&]() -> QCoro::Task<void> {
        SqlConnection *connection = co_await db.openedConnection();
        PatientSearchIndex::BulkScope scope(*connection);
        for (int i = 0; i < 300; ++i) {
            PatientsTableCompanion rename;
            rename.fullName = u"Renamed %1"_s.arg(i);
            co_await db.updateRows(patients, columnEquals(patients.id(), ids.at(i)), rename);
        }
        for (int i = 0; i < 150; ++i)
            co_await db.insertRow(patients,
                test::patientRow(QUuid::createUuid().toString(QUuid::WithoutBraces), u"c1"_s,
                    u"Fresh %1"_s.arg(i), u"0311"_s, at));
        while (!scope.finishSome(100)) {
            ++slices;
            co_await db.yieldHeldTransaction();
        }
    }));
    EXPECT_GE(slices, 4);
    EXPECT_EQ(automerge(db), 4) << "the batch turns the index's merging back on";
    EXPECT_EQ(found(db, u"c1"_s, u"Renamed"_s), 300);
    EXPECT_EQ(found(db, u"c1"_s, u"Original"_s), 150);
    EXPECT_EQ(found(db, u"c1"_s, u"Fresh"_s), 150);
    // The triggers are back: a later rename is found at once.
    PatientsTableCompanion rename;
    rename.fullName = u"Later"_s;
    await(db.updateRows(patients, columnEquals(patients.id(), ids.last()), rename));
    EXPECT_EQ(found(db, u"c1"_s, u"Later"_s), 1);
    await(db.close());
}

// A page whose every patient was already as pulled writes none: its batch still finishes in
// slices, puts the triggers back and turns the index's merging back on.
TEST_F(SlicedSearchCatchUp, ABatchThatWroteNoPatientFinishesAsWell)
{
    await(db.insertRow(patients, test::patientRow(u"p1"_s, u"c1"_s, u"Kept Name"_s, u"0300"_s, at)));
    await(db.heldTransaction([&]() -> QCoro::Task<void> {
        SqlConnection *connection = co_await db.openedConnection();
        PatientSearchIndex::BulkScope scope(*connection);
        while (!scope.finishSome(100))
            co_await db.yieldHeldTransaction();
    }));
    EXPECT_EQ(automerge(db), 4);
    PatientsTableCompanion rename;
    rename.fullName = u"Later"_s;
    await(db.updateRows(patients, columnEquals(patients.id(), u"p1"_s), rename));
    EXPECT_EQ(found(db, u"c1"_s, u"Later"_s), 1);
    EXPECT_EQ(found(db, u"c1"_s, u"Kept"_s), 0);
    await(db.close());
}

} // namespace
} // namespace tovira
