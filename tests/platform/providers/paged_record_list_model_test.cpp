#include "platform/providers/paged_record_list_model.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

struct Row
{
    QString key;
    [[nodiscard]] const QString &id() const { return key; }
};

class RowModel : public PagedRecordListModelOf<Row>
{
public:
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        const Row *row = recordAt(index);
        return row && role == Qt::DisplayRole ? QVariant(row->key) : QVariant();
    }
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override
    {
        return { { Qt::DisplayRole, "display" } };
    }
};

ListPage<Row> page(int rows, bool complete, std::shared_ptr<ListPager> pager)
{
    ListPage<Row> out { {}, complete, std::move(pager) };
    for (int i = 0; i < rows; ++i)
        out.rows.append({ u"r%1"_s.arg(i) });
    return out;
}

// A view asks for more only while rows remain: each request wants one page past the rows shown, a
// page read on comes in as rows added at the end, and a whole list asks for nothing.
TEST(PagedRecordListModel, AsksForThePageAfterTheRowsShownUntilTheListIsWhole)
{
    RowModel model;
    EXPECT_FALSE(model.canFetchMore({}));

    auto pager = std::make_shared<ListPager>();
    int pokes = 0;
    pager->setPoke([&pokes] { ++pokes; });
    model.setValue(AsyncValue<ListPage<Row>>::data(page(100, false, pager)));
    ASSERT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.canFetchMore({}));
    EXPECT_FALSE(model.canFetchMore(model.index(0)));

    model.fetchMore({});
    EXPECT_EQ(pager->wanted(), 100 + ListPager::pageRows);
    EXPECT_EQ(pokes, 1);
    // Asked again before the page came: the same rows are wanted, nothing is read twice.
    model.fetchMore({});
    EXPECT_EQ(pokes, 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setValue(AsyncValue<ListPage<Row>>::data(page(150, true, pager)));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.first().at(1).toInt(), 100);
    EXPECT_EQ(inserted.first().at(2).toInt(), 149);
    EXPECT_FALSE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(pokes, 1);

    // A failure keeps the rows shown.
    model.setValue(AsyncValue<ListPage<Row>>::failure(std::make_exception_ptr(std::runtime_error("gone"))));
    EXPECT_EQ(model.rowCount(), 150);
    EXPECT_FALSE(model.errorMessage().isEmpty());
}

// A list view asks for the next page itself as it is scrolled to the end of the rows it has, and
// scrolling on reaches every row, in order.
TEST(PagedRecordListModel, AListViewScrolledToItsEndReachesEveryRow)
{
    constexpr int total = 350;
    RowModel model;
    auto pager = std::make_shared<ListPager>();
    // As a database read would: the rows wanted come in a later turn.
    pager->setPoke([&model, weak = std::weak_ptr(pager)] {
        QTimer::singleShot(0, &model, [&model, weak] {
            if (const std::shared_ptr<ListPager> asked = weak.lock()) {
                const int rows = int(std::min<qsizetype>(asked->wanted(), total));
                model.setValue(AsyncValue<ListPage<Row>>::data(page(rows, rows == total, asked)));
            }
        });
    });
    model.setValue(AsyncValue<ListPage<Row>>::data(page(int(ListPager::pageRows), false, pager)));

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(u"pagedRows"_s, &model);
    engine.loadData("import QtQuick\nWindow { width: 200; height: 300; visible: true\n"
                    "ListView { objectName: \"rows\"; anchors.fill: parent; model: pagedRows\n"
                    "delegate: Text { required property string display; text: display; height: 20 } } }");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    ASSERT_NE(window, nullptr);
    QObject *list = window->findChild<QObject *>(u"rows"_s);
    ASSERT_NE(list, nullptr);

    while (model.rowCount() < total) {
        const int before = model.rowCount();
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() > before; }, 5000)) << before;
    }
    EXPECT_FALSE(model.canFetchMore({}));
    for (int row = 0; row < total; ++row)
        ASSERT_EQ(model.data(model.index(row), Qt::DisplayRole).toString(), u"r%1"_s.arg(row));
}

} // namespace
} // namespace tovira
