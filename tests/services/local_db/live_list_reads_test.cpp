#include "services/local_db/sql/select_query.h"
#include "sql_test_database.h"

#include "support/wait_until.h"

#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime base = DateTime::fromSecondsSinceEpoch(1'700'000'000);

InvoicesTableCompanion invoice(
    const QString &id, const QString &patient, int order, const QString &clinic = u"c1"_s)
{
    return InvoicesTableCompanion::insert({ .id = id,
        .clinicId = clinic,
        .patientId = patient,
        .issuedAt = base.addSecs(order),
        .updatedAt = base });
}

PatientsTableCompanion patient(const QString &id, const QString &name)
{
    return test::patientRow(id, u"c1"_s, name, u"0300"_s, base);
}

/// "id status name" of each row, as the billing list shows them.
QStringList shown(const QList<InvoiceWithPatient> &rows)
{
    QStringList out;
    for (const InvoiceWithPatient &row : rows)
        out.append(row.invoice.id + u' ' + row.invoice.status + u' ' + row.patientName);
    return out;
}

/// Collects the statements a connection runs.
struct StatementLog
{
    explicit StatementLog(sqlite3 *handle)
    {
        sqlite3_trace_v2(
            handle, SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *, void *text) {
                static_cast<StatementLog *>(context)->statements.append(
                    QString::fromUtf8(static_cast<const char *>(text)));
                return 0;
            },
            this);
    }
    /// Whole reads of the invoices since the last call: statements over the table without a key list.
    int wholeReads()
    {
        const int count = int(std::count_if(statements.cbegin(), statements.cend(), [](const QString &sql) {
            return sql.startsWith(u"SELECT"_s) && sql.contains(u"invoices_table"_s)
                && !sql.contains(u"json_each"_s);
        }));
        statements.clear();
        return count;
    }
    QStringList statements;
};

class FollowedLists : public ::testing::Test
{
protected:
    /// Doctors "d0" to "d<count - 1>", named "Dr 0" and on.
    void insertDoctors(int count)
    {
        for (int i = 0; i < count; ++i) {
            test::await(db.insertRow(db.doctorsTable(),
                DoctorsTableCompanion::insert({ .id = u"d"_s + QString::number(i),
                    .clinicId = u"c1"_s,
                    .fullName = u"Dr "_s + QString::number(i),
                    .createdAt = base,
                    .updatedAt = base })));
        }
    }

    test::SqlTestDatabase db;
    const InvoicesTableDescription &invoices = db.invoicesTable();
};

// After a write that names its rows, the list reads only those rows again and takes them in
// place; a row that is new or changes place makes it read the whole list. Either way each
// delivery is the list the whole query gives.
TEST_F(FollowedLists, WrittenRowsAreReadAloneWhereTheirPlaceHolds)
{
    test::await(db.upsertRow(db.patientsTable(), patient(u"p1"_s, u"Amina Khan"_s)));
    test::await(db.upsertRow(db.patientsTable(), patient(u"p2"_s, u"Bilal"_s)));
    for (int i = 1; i <= 5; ++i)
        test::await(
            db.insertRow(invoices, invoice(u"i"_s + QString::number(i), i % 2 ? u"p1"_s : u"p2"_s, i)));
    test::await(db.insertRow(invoices, invoice(u"other"_s, u"p1"_s, 9, u"c2"_s)));

    const LeftJoinQuery query
        = LeftJoinQuery(&db, invoices, db.patientsTable(), db.patientsTable().id(), invoices.patientId())
              .where(columnEquals(invoices.clinicId(), u"c1"_s))
              .orderBy(invoices.issuedAt(), SortOrder::Descending);
    const auto live = query.watch().map([](const auto &rows) {
        QList<InvoiceWithPatient> out;
        for (const auto &row : rows)
            out.append({ row.main, row.joined ? row.joined->fullName : u"Unknown Patient"_s });
        return out;
    });
    QList<QStringList> deliveries;
    const Subscription subscription = live.listen([&](const auto &rows) { deliveries.append(shown(rows)); });
    test::drainEvents();
    ASSERT_EQ(deliveries.size(), 1);
    StatementLog log(db.connection().handle());

    const auto status = [this](const QString &id, const QString &to) {
        InvoicesTableCompanion changes;
        changes.status = to;
        return [this, id, changes] {
            test::await(db.updateRows(invoices, columnEquals(invoices.id(), id), changes));
        };
    };
    struct Write
    {
        const char *what;
        std::function<void()> write;
        bool wholeRead;
    };
    const Write writes[] = {
        { "one status", status(u"i3"_s, u"paid"_s), false },
        { "a patient's name",
            [this] { test::await(db.upsertRow(db.patientsTable(), patient(u"p1"_s, u"Amina Malik"_s))); },
            false },
        { "another clinic's row", status(u"other"_s, u"paid"_s), false },
        { "a row deleted",
            [this] { test::await(db.deleteRows(invoices, columnEquals(invoices.id(), u"i4"_s))); }, false },
        { "every pending row",
            [this] {
                InvoicesTableCompanion changes;
                changes.status = u"cancelled"_s;
                test::await(db.updateRows(invoices, columnEquals(invoices.status(), u"pending"_s), changes));
            },
            false },
        { "a row moved to the top",
            [this] {
                InvoicesTableCompanion changes;
                changes.issuedAt = base.addSecs(100);
                test::await(db.updateRows(invoices, columnEquals(invoices.id(), u"i1"_s), changes));
            },
            true },
        { "a new row", [this] { test::await(db.insertRow(invoices, invoice(u"i7"_s, u"p2"_s, 7))); }, true },
        { "a row of a patient deleted",
            [this] {
                test::await(
                    db.deleteRows(db.patientsTable(), columnEquals(db.patientsTable().id(), u"p2"_s)));
            },
            false },
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.what);
        const qsizetype before = deliveries.size();
        w.write();
        test::drainEvents();
        ASSERT_EQ(deliveries.size(), before + 1);
        EXPECT_EQ(log.wholeReads(), w.wholeRead ? 1 : 0);
        EXPECT_EQ(deliveries.last(), shown(test::await(live.first())));
        log.statements.clear();
    }
    EXPECT_EQ(deliveries.last(),
        (QStringList { u"i1 cancelled Amina Malik"_s, u"i7 pending Unknown Patient"_s,
            u"i5 cancelled Amina Malik"_s, u"i3 paid Amina Malik"_s, u"i2 cancelled Unknown Patient"_s }));
}

// Row conversions run on several threads at once, so only those without state of their own are
// taken: a function or a lambda that captures nothing.
struct Counted
{
    int calls = 0;
    int operator()(const InvoiceWithPatient &) { return ++calls; }
};
static_assert(RowConversion<decltype([](const InvoiceWithPatient &row) { return row.invoice.id; })>);
static_assert(RowConversion<QString (*)(const InvoiceWithPatient &)>);
static_assert(!RowConversion<Counted>);
static_assert(!RowConversion<decltype([n = 0](const InvoiceWithPatient &) { return n; })>);
static_assert(!RowConversion<std::function<int(const InvoiceWithPatient &)>>);

// Counted across the decoding threads, which a stateless conversion reaches only this way.
std::atomic<int> conversions = 0;

// Conversions of a followed list's rows run as the rows are read: after a write of one row, for
// that row alone. That row is found by the table's key, not by a pass over the clinic's rows.
TEST_F(FollowedLists, ConversionsRunForTheWrittenRowsAlone)
{
    test::await(db.upsertRow(db.patientsTable(), patient(u"p1"_s, u"Amina Khan"_s)));
    for (int i = 1; i <= 5; ++i)
        test::await(db.insertRow(invoices, invoice(u"i"_s + QString::number(i), u"p1"_s, i)));
    conversions = 0;
    const auto live
        = LeftJoinQuery(&db, invoices, db.patientsTable(), db.patientsTable().id(), invoices.patientId())
              .where(columnEquals(invoices.clinicId(), u"c1"_s))
              .orderBy(invoices.issuedAt(), SortOrder::Descending)
              .watchConverted([](auto &&row) {
                  ++conversions;
                  return InvoiceWithPatient { std::move(row.main), row.joined->fullName };
              })
              .mapEach([](const InvoiceWithPatient &row) -> QString {
                  return row.invoice.id + u' ' + row.invoice.status;
              });
    QList<QStringList> deliveries;
    const Subscription subscription = live.listen([&](const QStringList &rows) { deliveries.append(rows); });
    test::drainEvents();
    ASSERT_EQ(conversions, 5);
    StatementLog log(db.connection().handle());

    InvoicesTableCompanion paid;
    paid.status = u"paid"_s;
    test::await(db.updateRows(invoices, columnEquals(invoices.id(), u"i3"_s), paid));
    test::drainEvents();
    EXPECT_EQ(conversions, 6);
    ASSERT_EQ(deliveries.size(), 2);
    EXPECT_EQ(deliveries.last(),
        (QStringList { u"i5 pending"_s, u"i4 pending"_s, u"i3 paid"_s, u"i2 pending"_s, u"i1 pending"_s }));
    EXPECT_EQ(deliveries.last(), test::await(live.first()));

    const auto keyRead = std::find_if(log.statements.cbegin(), log.statements.cend(),
        [](const QString &sql) { return sql.startsWith(u"SELECT"_s) && sql.contains(u"json_each"_s); });
    ASSERT_NE(keyRead, log.statements.cend());
    QStringList plan;
    for (const SqlRow &row :
        db.connection().select(u"EXPLAIN QUERY PLAN "_s + *keyRead, QList<SqlValue>(keyRead->count(u'?'))))
        plan.append(std::get<QString>(row.at(3)));
    EXPECT_TRUE(std::any_of(plan.cbegin(), plan.cend(), [](const QString &step) {
        return step.startsWith(u"SEARCH"_s) && step.contains(u"invoices"_s) && step.contains(u"(id=?)"_s);
    })) << plan.join(u" | "_s).toStdString();
    EXPECT_FALSE(std::any_of(plan.cbegin(), plan.cend(), [](const QString &step) {
        return step.contains(u"invoices"_s) && !step.contains(u"(id=?)"_s);
    })) << plan.join(u" | "_s).toStdString();
}

// A long list is made in pieces apart from its reading: it comes as one list in the query's
// order, it is followed by its rows as a short one is, and a row that cannot be read in any piece
// fails the read instead of leaving a list with a hole.
TEST_F(FollowedLists, LongListIsMadeInPiecesAsOneList)
{
    constexpr int count = 5000;
    test::await(db.upsertRow(db.patientsTable(), patient(u"p1"_s, u"Amina Khan"_s)));
    db.connection().beginTransaction();
    for (int i = 0; i < count; ++i)
        test::await(db.insertRow(invoices, invoice(u"i"_s + QString::number(i), u"p1"_s, i)));
    db.connection().commitTransaction();
    const auto live
        = LeftJoinQuery(&db, invoices, db.patientsTable(), db.patientsTable().id(), invoices.patientId())
              .where(columnEquals(invoices.clinicId(), u"c1"_s))
              .orderBy(invoices.issuedAt(), SortOrder::Descending)
              .watchConverted([](auto &&row) {
                  return InvoiceWithPatient { std::move(row.main), row.joined->fullName };
              });
    QList<QStringList> deliveries;
    std::exception_ptr failure;
    const Subscription subscription = live.listen([&](const auto &rows) { deliveries.append(shown(rows)); },
        [&](std::exception_ptr error) { failure = error; });
    test::drainEvents();
    ASSERT_EQ(deliveries.size(), 1);
    ASSERT_EQ(deliveries.last().size(), count);
    EXPECT_EQ(deliveries.last().first(), u"i4999 pending Amina Khan"_s);
    EXPECT_EQ(deliveries.last().last(), u"i0 pending Amina Khan"_s);
    EXPECT_EQ(deliveries.last(), shown(test::await(live.first())));

    StatementLog log(db.connection().handle());
    InvoicesTableCompanion paid;
    paid.status = u"paid"_s;
    test::await(db.updateRows(invoices, columnEquals(invoices.id(), u"i2500"_s), paid));
    test::drainEvents();
    ASSERT_EQ(deliveries.size(), 2);
    EXPECT_EQ(log.wholeReads(), 0);
    EXPECT_EQ(deliveries.last().at(count - 1 - 2500), u"i2500 paid Amina Khan"_s);

    // A stored time past what a date-time holds, in a piece made apart; a new row reads the list
    // whole again.
    db.connection().run(u"UPDATE invoices_table SET updated_at = 9223372036854775807 WHERE id = 'i2000';"_s);
    test::await(db.insertRow(invoices, invoice(u"new"_s, u"p1"_s, count)));
    test::drainEvents();
    EXPECT_EQ(deliveries.size(), 2);
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), SqlReadError);
}

// A list cut at a limit reads the whole list again when one of its rows goes: the next row past
// the limit comes in.
TEST_F(FollowedLists, LimitedListLosingARowIsReadWhole)
{
    const auto &t = db.doctorsTable();
    insertDoctors(4);
    QList<QStringList> deliveries;
    const Subscription subscription = SelectQuery(&db, t)
                                          .orderBy(t.fullName())
                                          .limit(3)
                                          .watch()
                                          .listen([&](const QList<DoctorsTableData> &rows) {
                                              QStringList ids;
                                              for (const auto &row : rows)
                                                  ids.append(row.id);
                                              deliveries.append(ids);
                                          });
    test::drainEvents();
    test::await(db.deleteRows(t, columnEquals(t.id(), u"d1"_s)));
    test::drainEvents();
    EXPECT_EQ(
        deliveries, (QList<QStringList> { { u"d0"_s, u"d1"_s, u"d2"_s }, { u"d0"_s, u"d2"_s, u"d3"_s } }));
}

// A list ordered by its own key column: the key is read twice, as the key and as the ordering
// value, and a written row read again must still land in its place.
TEST_F(FollowedLists, ListOrderedByItsKeyFollowsWrites)
{
    const auto &t = db.doctorsTable();
    insertDoctors(4);
    QList<QStringList> deliveries;
    const auto live = SelectQuery(&db, t).orderBy(t.id()).watch();
    const Subscription subscription = live.listen([&](const QList<DoctorsTableData> &rows) {
        QStringList shownRows;
        for (const auto &row : rows)
            shownRows.append(row.id + u' ' + row.fullName);
        deliveries.append(shownRows);
    });
    test::drainEvents();
    DoctorsTableCompanion renamed;
    renamed.fullName = u"Dr Two"_s;
    test::await(db.updateRows(t, columnEquals(t.id(), u"d2"_s), renamed));
    test::drainEvents();
    ASSERT_EQ(deliveries.size(), 2);
    EXPECT_EQ(deliveries.first(), (QStringList { u"d0 Dr 0"_s, u"d1 Dr 1"_s, u"d2 Dr 2"_s, u"d3 Dr 3"_s }));
    EXPECT_EQ(deliveries.last(), (QStringList { u"d0 Dr 0"_s, u"d1 Dr 1"_s, u"d2 Dr Two"_s, u"d3 Dr 3"_s }));
}

/// Watches the statements of the reading connection as they step, through SQLite's progress
/// callback; when told to, holds the next step until the connection is interrupted.
class ReadProbe
{
public:
    void installOn(AppDatabase &db)
    {
        test::await(db.readAway<int>([this](SqlConnection &connection) {
            _handle = connection.handle();
            sqlite3_progress_handler(_handle, 1, &ReadProbe::step, this);
            return 0;
        }));
    }
    /// VM steps the reading connection has taken since it was installed.
    [[nodiscard]] int steps() const { return _steps; }
    void holdUntilInterrupted() { _hold = true; }
    /// The held step ended because the connection was interrupted.
    [[nodiscard]] bool interrupted() const { return _interrupted; }

private:
    static int step(void *context)
    {
        auto *probe = static_cast<ReadProbe *>(context);
        ++probe->_steps;
        // One step is held; what runs after the interruption (the rollback) runs freely.
        if (probe->_hold.exchange(false)) {
            const QDeadlineTimer deadline(test::patienceMs);
            while (!sqlite3_is_interrupted(probe->_handle) && !deadline.hasExpired())
                std::this_thread::yield();
            probe->_interrupted = sqlite3_is_interrupted(probe->_handle) != 0;
        }
        return 0;
    }

    sqlite3 *_handle = nullptr;
    std::atomic<int> _steps = 0;
    std::atomic<bool> _hold = false;
    std::atomic<bool> _interrupted = false;
};

/// The real database on an encrypted file, whose live lists read on the reading connection.
class OffThreadReads : public ::testing::Test
{
protected:
    void addInvoices(int count)
    {
        auto adding = db.transaction([this, count]() -> QCoro::Task<void> {
            co_await db.upsertRow(db.patientsTable(), patient(u"p1"_s, u"Amina Khan"_s));
            for (int i = 0; i < count; ++i)
                co_await db.insertRow(db.invoicesTable(), invoice(u"i"_s + QString::number(i), u"p1"_s, i));
        });
        test::await(std::move(adding));
    }

    // Outlives the database, whose reading connection calls it.
    ReadProbe probe;
    test::QueriesFixture f;
    AppDatabase &db = *f.db;
};

// Live reads run on a worker thread, and there they cannot write.
TEST_F(OffThreadReads, LiveReadsRunOnAWorkerAndRefuseWrites)
{
    addInvoices(1);
    QThread *readOn = nullptr;
    const auto live = LiveQuery<int>::reading(
        &db, { db.invoicesTable().actualTableName() }, [&](SqlConnection &connection) {
            readOn = QThread::currentThread();
            connection.run(u"DELETE FROM \"invoices_table\";"_s);
            return 1;
        });
    int errors = 0;
    const Subscription subscription = live.listen(
        [](int) { ADD_FAILURE() << "the delete went through"; }, [&](std::exception_ptr) { ++errors; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors == 1; }, 10'000));
    EXPECT_NE(readOn, nullptr);
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_EQ(test::await(db.watchInvoicesWithPatient(u"c1"_s).first()).size(), 1);
}

// Writes land while the reading connection reads the list: every delivery shows the list as some
// write left it, never older than the one before, and the last one shows the last write.
TEST_F(OffThreadReads, ListStaysCurrentWhileWritesLandDuringAnOffThreadRead)
{
    addInvoices(3000);
    QList<int> seen;
    QList<InvoiceWithPatient> last;
    const Subscription subscription = db.watchInvoicesWithPatient(u"c1"_s).listen([&](const auto &rows) {
        last = rows;
        for (const InvoiceWithPatient &row : rows) {
            if (row.invoice.id == u"i1500"_s)
                seen.append(row.invoice.status.mid(1).toInt());
        }
    });
    probe.installOn(db);
    for (int step = 1; step <= 20; ++step) {
        const int stepsBefore = probe.steps();
        test::await(db.setInvoiceStatus(u"i1500"_s, u"s"_s + QString::number(step)));
        if (step == 10)
            test::await(db.insertRow(db.invoicesTable(), invoice(u"new"_s, u"p1"_s, 5000)));
        // The next write lands once the reading connection is reading again.
        ASSERT_TRUE(test::waitUntil([&] { return probe.steps() > stepsBefore; })) << "step " << step;
    }
    ASSERT_TRUE(test::waitUntil([&] { return !seen.isEmpty() && seen.last() == 20; }));
    EXPECT_TRUE(std::is_sorted(seen.cbegin(), seen.cend()));
    // Every read asked for has run and been delivered: `last` is the final delivery.
    test::drainEvents();
    EXPECT_EQ(shown(last), shown(test::await(db.watchInvoicesWithPatient(u"c1"_s).first())));
    EXPECT_EQ(last.size(), 3001);
}

// Closing the database stops the read under way: nothing is delivered afterwards.
TEST_F(OffThreadReads, CloseEndsTheReadUnderWay)
{
    addInvoices(3000);
    int deliveries = 0;
    bool done = false;
    probe.installOn(db);
    const int idle = probe.steps();
    probe.holdUntilInterrupted();
    const Subscription subscription = db.watchInvoicesWithPatient(u"c1"_s).listen(
        [&](const auto &) { ++deliveries; }, {}, [&] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return probe.steps() > idle; })) << "the list's read is under way";
    test::await(db.close());
    EXPECT_TRUE(probe.interrupted()) << "closing interrupted the read";
    EXPECT_TRUE(done);
    // The interrupted read has ended and whatever it queued has run.
    test::drainEvents();
    EXPECT_EQ(SqlDatabase::liveRunsUnderWay(), 0);
    EXPECT_EQ(deliveries, 0);
    EXPECT_EQ(db.state(), AppDatabase::State::Closed);
}

// A close that falls between two statements of a read ends the read as well: the statement
// after it stops at once instead of running to its end.
TEST_F(OffThreadReads, CloseEndsTheReadBetweenItsStatements)
{
    std::atomic<bool> between = false;
    std::atomic<bool> ranToTheEnd = false;
    auto reading = db.readAway<int>([&](SqlConnection &connection) {
        (void)connection.select(u"SELECT 1"_s);
        between = true;
        // The close's interruption finds no statement running; the next one starts after it.
        const QDeadlineTimer deadline(test::patienceMs);
        while (!sqlite3_is_interrupted(connection.handle()) && !deadline.hasExpired())
            std::this_thread::yield();
        (void)connection.select(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                u"WHERE i < 20000000) SELECT count(*) FROM n"_s);
        ranToTheEnd = true;
        return 0;
    });
    ASSERT_TRUE(test::waitUntil([&] { return between.load(); }));
    test::await(db.close());
    EXPECT_FALSE(ranToTheEnd);
    EXPECT_THROW(test::await(std::move(reading)), SqlError);
}

// Both connections' page caches, filled by a long list, are emptied once the screens are gone;
// the list reads the same rows afterwards, and a closed database releases nothing.
TEST_F(OffThreadReads, ReleasingCachedPagesEmptiesBothConnectionsCaches)
{
    addInvoices(3000);
    const auto cacheUsed = [](SqlConnection &connection) {
        int used = 0;
        int highWater = 0;
        sqlite3_db_status(connection.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highWater, 0);
        return used;
    };
    const auto readingCache = [&] { return test::await(db.readAway<int>(cacheUsed)); };
    const auto writingCache = [&] { return cacheUsed(*test::await(db.openedConnection())); };
    const int rows = int(test::await(db.watchInvoicesWithPatient(u"c1"_s).first()).size());
    EXPECT_EQ(test::await(db.readAway<int>([](SqlConnection &connection) {
        return int(connection.select(u"SELECT * FROM \"invoices_table\";"_s).size());
    })),
        rows);
    const int reading = readingCache();
    const int writing = writingCache();
    ASSERT_GT(reading, 100'000);
    ASSERT_GT(writing, 100'000);

    test::await(db.releaseCachedPages());
    EXPECT_LT(readingCache(), reading / 4);
    EXPECT_LT(writingCache(), writing / 4);
    EXPECT_EQ(test::await(db.watchInvoicesWithPatient(u"c1"_s).first()).size(), rows);

    test::await(db.close());
    test::await(db.releaseCachedPages());
}

} // namespace
} // namespace tovira
