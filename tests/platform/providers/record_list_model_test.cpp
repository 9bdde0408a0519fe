#include "platform/providers/record_list_model.h"
#include "support/wait_until.h"

#include <QAbstractItemModelTester>
#include <QHash>
#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// A row: its id is one letter, its text tells which delivery it came from.
struct Row
{
    QString key;
    QString text;
    [[nodiscard]] const QString &id() const { return key; }
};

class RowModel : public RecordListModelOf<Row>
{
public:
    using RecordListModelOf::setMostSteps;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = recordAt(index);
        if (!row)
            return {};
        if (role == Qt::DisplayRole)
            return row->key;
        return role == Qt::UserRole ? row->text : QVariant();
    }
};

QList<Row> rows(const QString &keys, const QString &text)
{
    QList<Row> out;
    for (const QChar key : keys)
        out.append({ QString(key), text });
    return out;
}

QString keysOf(const RowModel &model)
{
    QString keys;
    for (const Row &row : model.records())
        keys += row.key;
    return keys;
}

/// A row's key with the occurrence of that key before it: what a kept row is matched by.
QList<std::pair<QChar, int>> occurrences(const QString &keys)
{
    QList<std::pair<QChar, int>> out;
    QHash<QChar, int> seen;
    for (const QChar key : keys)
        out.append({ key, seen[key]++ });
    return out;
}

struct Delivery
{
    const char *before;
    const char *after;
    int inserted;
    int removed;
    int moved;
};

/// Plays one delivery on a model checked by QAbstractItemModelTester and checks what the views
/// see: the rows in the delivered order with the delivered data, no reset, the counts of rows
/// inserted, removed and moved, and every kept row's persistent index at its new row.
void checkDelivery(const Delivery &c, std::optional<qsizetype> mostSteps = std::nullopt)
{
    const QString before = QString::fromLatin1(c.before);
    const QString after = QString::fromLatin1(c.after);
    RowModel model;
    if (mostSteps)
        model.setMostSteps(*mostSteps);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rows(before, u"old"_s));

    // The k-th row of a key is kept as the k-th row of that key in the delivery.
    const auto beforeRows = occurrences(before);
    const auto afterRows = occurrences(after);
    QList<std::pair<QPersistentModelIndex, qsizetype>> kept;
    for (int i = 0; i < model.rowCount(); ++i) {
        const qsizetype to = afterRows.indexOf(beforeRows.at(i));
        if (to >= 0)
            kept.append({ QPersistentModelIndex(model.index(i)), to });
    }
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy delivered(&model, &RecordListModel::rowsDelivered);
    QSignalSpy counts(&model, &RecordListModel::countChanged);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    int inserted = 0;
    int removed = 0;
    int steps = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
        [&](const QModelIndex &, int first, int last) { inserted += last - first + 1, ++steps; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
        [&](const QModelIndex &, int first, int last) { removed += last - first + 1, ++steps; });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model, [&] { ++steps; });

    model.setRows(rows(after, u"new"_s));

    EXPECT_EQ(keysOf(model), after);
    ASSERT_EQ(model.rowCount(), after.size());
    for (int i = 0; i < model.rowCount(); ++i) {
        EXPECT_EQ(model.index(i).data().toString(), after.at(i));
        EXPECT_EQ(model.index(i).data(Qt::UserRole).toString(), u"new"_s);
    }
    EXPECT_EQ(resets.size(), 0);
    if (c.inserted >= 0) {
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(removed, c.removed);
        EXPECT_EQ(moves.size(), c.moved);
    }
    // Past the step limit a kept row may have gone out and back in; one kept is where it goes.
    if (mostSteps) {
        EXPECT_LE(steps, *mostSteps);
    }
    for (const auto &[index, row] : kept) {
        ASSERT_TRUE(index.isValid() || mostSteps);
        if (index.isValid()) {
            EXPECT_EQ(index.row(), row);
        }
    }
    EXPECT_EQ(delivered.size(), before.size() + after.size() > 0 ? 1 : 0);
    EXPECT_EQ(counts.size(), before.size() != after.size() ? 1 : 0);
}

// Each delivery reaches the rows it names, by the least the views must redo: kept rows keep
// their place in the view (a persistent index follows them, moved ones too) and take the new
// data; a key twice is matched occurrence by occurrence.
TEST(RecordListModel, DeliveriesUpdateRowsInPlace)
{
    const Delivery cases[] = {
        { "", "", 0, 0, 0 },
        { "", "abc", 3, 0, 0 },
        { "abc", "", 0, 3, 0 },
        { "abc", "abc", 0, 0, 0 },
        { "abcd", "acd", 0, 1, 0 },
        { "abcdefgh", "bdfh", 0, 4, 0 }, // every other row: four runs
        { "abc", "axbyc", 2, 0, 0 },
        { "abc", "cab", 0, 0, 1 },
        { "abcd", "dcba", 0, 0, 3 },
        { "abcde", "bcdea", 0, 0, 1 }, // the first row goes last: one move, not four
        { "abcde", "ebxd", 1, 2, 1 },
        { "ab", "aab", 1, 0, 0 },
        { "aab", "ab", 0, 1, 0 },
        { "abab", "baba", 0, 0, 2 },
        { "aaa", "aaa", 0, 0, 0 },
        { "axbyc", "cyb", 0, 2, 2 },
    };
    for (const Delivery &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        checkDelivery(c);
    }
}

// Random deliveries over a few keys, duplicates included: the model always ends on the
// delivered rows, with the views told a consistent story at every step, also when the
// delivery has more steps than the model announces one by one.
TEST(RecordListModel, RandomDeliveriesStayConsistent)
{
    QRandomGenerator random(39);
    const auto randomKeys = [&random] {
        QString keys;
        const int length = int(random.bounded(12));
        for (int i = 0; i < length; ++i)
            keys += QChar(u'a' + random.bounded(6));
        return keys.toLatin1();
    };
    for (int round = 0; round < 400; ++round) {
        const QByteArray before = randomKeys();
        const QByteArray after = randomKeys();
        SCOPED_TRACE(before.toStdString() + " -> " + after.toStdString());
        checkDelivery({ before.constData(), after.constData(), -1, -1, -1 });
        checkDelivery({ before.constData(), after.constData(), -1, -1, -1 }, 2);
        if (testing::Test::HasFailure())
            return;
    }
}

/// Rows "0", "1", ... of the given numbers.
QList<Row> numbered(qsizetype count, qsizetype step, const QString &text)
{
    QList<Row> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out.append({ QString::number(i * step), text });
    return out;
}

// A long list is compared on a worker thread: the delivery lands in a later turn of the event
// loop, run by run, and a delivery that comes meanwhile waits; only the latest waiting one is
// taken.
TEST(RecordListModel, LongDeliveriesAreComparedAwayAndTakenInOrder)
{
    RowModel model;
    model.setRows(numbered(100'001, 1, u"old"_s));
    QSignalSpy delivered(&model, &RecordListModel::rowsDelivered);
    ASSERT_TRUE(delivered.wait(10'000));
    ASSERT_EQ(model.rowCount(), 100'001);

    // No model tester here: it walks every row at every change.
    int removals = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, [&] { ++removals; });
    delivered.clear();
    model.setRows(numbered(14'286, 7, u"every seventh"_s));
    EXPECT_EQ(model.rowCount(), 100'001); // not yet: the comparison runs elsewhere
    model.setRows(numbered(3, 1, u"skipped"_s));
    model.setRows(numbered(14'286, 7, u"latest"_s));
    // The last rows given are the last a delivery can bring: once they are shown, nothing more comes.
    ASSERT_TRUE(test::waitUntil([&] {
        return !delivered.isEmpty() && model.rowCount() == 14'286
            && model.index(14'285).data(Qt::UserRole).toString() == u"latest"_s;
    }));
    EXPECT_EQ(delivered.size(), 2) << "the rows given while a comparison ran are skipped";
    // One run between each two kept rows would be 14,286 steps: the kept rows between go out
    // and back in with them instead.
    EXPECT_LE(removals, RowModel::mostSteps);
    ASSERT_EQ(model.rowCount(), 14'286);
    EXPECT_EQ(model.index(14'285).data().toString(), u"99995"_s);
    EXPECT_EQ(model.index(14'285).data(Qt::UserRole).toString(), u"latest"_s);
}

/// Holds the worker that compares a long delivery at its first row read off the interface
/// thread, until the test lets it go: the moment a model is deleted is the test's to choose.
struct ComparisonGate
{
    std::atomic<bool> armed = false;
    QSemaphore reached;
    QSemaphore released;

    void pass()
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread() && armed.exchange(false)) {
            reached.release();
            released.acquire();
        }
    }
};
ComparisonGate gate;

struct GatedRow
{
    QString key;
    [[nodiscard]] const QString &id() const
    {
        gate.pass();
        return key;
    }
};

class GatedModel : public RecordListModelOf<GatedRow>
{
public:
    using RecordListModelOf::RecordListModelOf;
};

QList<GatedRow> gatedRows(qsizetype count)
{
    QList<GatedRow> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out.append({ QString::number(i) });
    return out;
}

enum class DeletedWhen { BeforeTheWorkerRuns, WhileItCompares, WithADeliveryWaiting, AfterItFinished };

// A model deleted while a long delivery of its is compared elsewhere is simply gone: the
// comparison's end reaches nothing (no assertion, no read of the freed model), whenever the
// deletion falls.
TEST(RecordListModel, DeletedDuringALongComparison)
{
    for (const DeletedWhen when : { DeletedWhen::BeforeTheWorkerRuns, DeletedWhen::WhileItCompares,
                                    DeletedWhen::WithADeliveryWaiting, DeletedWhen::AfterItFinished }) {
        SCOPED_TRACE(int(when));
        auto *model = new GatedModel;
        const bool gated = when == DeletedWhen::WhileItCompares || when == DeletedWhen::WithADeliveryWaiting;
        gate.armed = gated;
        model->setRows(gatedRows(RecordListModelOf<GatedRow>::comparedInPlace + 1'000));
        if (gated)
            ASSERT_TRUE(gate.reached.tryAcquire(1, test::patienceMs));
        if (when == DeletedWhen::WithADeliveryWaiting)
            model->setRows(gatedRows(3'000));
        if (when == DeletedWhen::AfterItFinished)
            QThreadPool::globalInstance()->waitForDone(); // done, its result not yet handed over
        delete model;
        if (gated)
            gate.released.release();
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(test::patienceMs));
        // Whatever the worker's end posted is delivered now, to a model that is gone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    gate.armed = false;

    // A model of the same kind still takes a long delivery after all that.
    GatedModel model;
    QSignalSpy delivered(&model, &RecordListModel::rowsDelivered);
    model.setRows(gatedRows(RecordListModelOf<GatedRow>::comparedInPlace + 1'000));
    ASSERT_TRUE(delivered.wait(test::patienceMs));
    EXPECT_EQ(model.rowCount(), RecordListModelOf<GatedRow>::comparedInPlace + 1'000);
}

// A kept row's new data reaches the views by dataChanged over its row.
TEST(RecordListModel, ChangedRowIsAnnounced)
{
    RowModel model;
    model.setRows({ { u"a"_s, u"1"_s }, { u"b"_s, u"1"_s } });
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setRows({ { u"a"_s, u"1"_s }, { u"b"_s, u"2"_s } });
    ASSERT_FALSE(changed.isEmpty());
    const auto covers = [&changed](int row) {
        return std::any_of(changed.cbegin(), changed.cend(), [row](const QList<QVariant> &args) {
            return args.at(0).toModelIndex().row() <= row && row <= args.at(1).toModelIndex().row();
        });
    };
    EXPECT_TRUE(covers(1));
    EXPECT_EQ(model.index(1).data(Qt::UserRole).toString(), u"2"_s);
}

} // namespace
} // namespace tovira
