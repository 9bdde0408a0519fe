// A long local batch in one transaction that lets the event loop run: a write of someone else
// started meanwhile waits for the batch's end, and neither joins its transaction nor goes with
// its rollback.

#include "services/local_db/sql_test_database.h"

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

} // namespace
} // namespace tovira
