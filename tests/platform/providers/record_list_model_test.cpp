#include "platform/providers/record_list_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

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
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = recordAt(index);
        if (!row)
            return {};
        return role == Qt::DisplayRole ? row->key : row->text;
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

struct Delivery
{
    const char *before;
    const char *after;
    int inserted;
    int removed;
    bool reset;
};

// Each delivery reaches the rows it names, by the least the views must redo: kept rows keep
// their place in the view (a persistent index follows them) and take the new data.
TEST(RecordListModel, DeliveriesUpdateRowsInPlace)
{
    const Delivery cases[] = {
        { "", "abc", 3, 0, false }, { "abc", "", 0, 3, false }, { "abc", "abc", 0, 0, false },
        { "abcd", "acd", 0, 1, false }, { "abc", "axbyc", 2, 0, false }, { "abc", "cab", 0, 0, false },
        { "abcde", "ebxd", 1, 2, false }, { "ab", "aab", 0, 0, true }, // an id twice cannot be matched
    };
    for (const Delivery &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        RowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setRows(rows(QString::fromLatin1(c.before), u"old"_s));

        QList<QPersistentModelIndex> kept;
        for (int i = 0; i < model.rowCount(); ++i) {
            if (!QString::fromLatin1(c.after).contains(model.records().at(i).key))
                continue;
            kept.append(QPersistentModelIndex(model.index(i)));
        }
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy delivered(&model, &RecordListModel::rowsDelivered);
        QSignalSpy counts(&model, &RecordListModel::countChanged);
        int inserted = 0;
        int removed = 0;
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
            [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
            [&](const QModelIndex &, int first, int last) { removed += last - first + 1; });

        model.setRows(rows(QString::fromLatin1(c.after), u"new"_s));

        EXPECT_EQ(keysOf(model), QString::fromLatin1(c.after));
        for (int i = 0; i < model.rowCount(); ++i)
            EXPECT_EQ(model.index(i).data(Qt::UserRole).toString(), u"new"_s);
        EXPECT_EQ(resets.size(), c.reset ? 1 : 0);
        if (!c.reset) {
            EXPECT_EQ(inserted, c.inserted);
            EXPECT_EQ(removed, c.removed);
            for (const QPersistentModelIndex &index : kept) {
                ASSERT_TRUE(index.isValid());
                EXPECT_EQ(index.data(Qt::UserRole).toString(), u"new"_s);
            }
        }
        EXPECT_EQ(delivered.size(), qstrlen(c.before) + qstrlen(c.after) > 0 ? 1 : 0);
        EXPECT_EQ(counts.size(), qstrlen(c.before) != qstrlen(c.after) ? 1 : 0);
    }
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
