/*
 * Checks how the feed model turns a complete new list into row signals, and which values its roles
 * give for a card. Each case fills the model, attaches signal spies, sets the second list and
 * compares the rows signalled with those expected. Feeds are written as strings with one letter
 * per card, so "ABC" is three rows, and the helpers convert in both directions.
 */
#include "features/notifications/screens/feed_list_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Items differ in their title alone, so two cards are equal exactly when their letters are.
QList<FeedItem> feed(const QString &titles)
{
    QList<FeedItem> items;
    for (const QChar title : titles)
        items.append({ u"event"_s, QString(title), u"sub"_s, std::nullopt, std::nullopt });
    return items;
}

// Reads through the model's roles as a view would, so it checks what is shown and in which order.
QString titlesOf(const FeedListModel &model)
{
    QString out;
    for (int row = 0; row < model.rowCount(); ++row)
        out += model.data(model.index(row), FeedListModel::TitleRole).toString();
    return out;
}

// Each change reaches the view as the fewest row signals: the rows both feeds share at either
// end are left alone, so a card in the middle never makes the whole list reload.
TEST(FeedListModel, ChangesOnlyTheRowsThatDiffer)
{
    // From "AB" to "XYZ" no end is shared, so the two old rows are changed in place and the third
    // is inserted: 1 inserted, 0 removed, 2 changed. From "AC" to "ABC" both ends are shared and
    // only B is inserted.
    const struct
    {
        const char *name;
        QString before;
        QString after;
        int inserted;
        int removed;
        int changed;
    } cases[] = {
        { "same feed", u"ABC"_s, u"ABC"_s, 0, 0, 0 },
        { "one in the middle", u"AC"_s, u"ABC"_s, 1, 0, 0 },
        { "one gone at the end", u"ABC"_s, u"AB"_s, 0, 1, 0 },
        { "one replaced", u"ABC"_s, u"AXC"_s, 0, 0, 1 },
        { "replaced and grown", u"AB"_s, u"XYZ"_s, 1, 0, 2 },
        { "emptied", u"ABC"_s, QString(), 0, 3, 0 },
        { "from nothing", QString(), u"AB"_s, 2, 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FeedListModel model;
        // Checks the model's own consistency at each signal; in this mode it logs a warning on a
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        model.setItems(feed(c.before));
        // The spies come after the first setItems(), otherwise its insertions would be counted as
        // well.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy count(&model, &FeedListModel::countChanged);
        model.setItems(feed(c.after));

        EXPECT_EQ(titlesOf(model), c.after);
        // Counts rows, not signals, because one signal may span several. Its first and last row
        // are both included: emptying "ABC" in one go signals 0 to 2, which is 2 - 0 + 1 = 3.
        const auto rows = [](const QSignalSpy &spy) {
            int total = 0;
            for (const QList<QVariant> &args : spy)
                total += args.at(2).toInt() - args.at(1).toInt() + 1;
            return total;
        };
        EXPECT_EQ(rows(inserted), c.inserted);
        EXPECT_EQ(rows(removed), c.removed);
        // dataChanged carries model indexes instead of row numbers, so the sum above cannot be
        // reused.
        int changedRows = 0;
        for (const QList<QVariant> &args : changed)
            changedRows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        EXPECT_EQ(changedRows, c.changed);
        EXPECT_EQ(reset.size(), 0);
        // One notice per change of size, however many rows it took, and none when cards are only
        // replaced.
        EXPECT_EQ(count.size(), c.before.size() == c.after.size() ? 0 : 1);
    }
}

// The first card sets a status and a colour, the second neither: a missing status reads as an
// empty text and a missing colour as the model's default.
TEST(FeedListModel, GivesTheCardTextsAndTheDefaultColourAsRoles)
{
    FeedListModel model;
    model.setItems({ { u"warning"_s, u"Overdue"_s, u"Was due 19 Mar"_s, u"scheduled"_s, QColor(0xFFEF4444u) },
        { u"event"_s, u"Follow-up"_s, u"Today"_s, std::nullopt, std::nullopt } });
    const auto role = [&](int row, int r) { return model.data(model.index(row), r); };
    EXPECT_EQ(role(0, FeedListModel::SubtitleRole).toString(), u"Was due 19 Mar"_s);
    EXPECT_EQ(role(0, FeedListModel::StatusRole).toString(), u"scheduled"_s);
    EXPECT_EQ(role(0, FeedListModel::IconColorRole).value<QColor>(), QColor(0xFFEF4444u));
    EXPECT_EQ(role(1, FeedListModel::StatusRole).toString(), QString()) << "no status gives no chip";
    EXPECT_EQ(role(1, FeedListModel::IconColorRole).value<QColor>(), QColor(0xFF6C5CE7u));
}

} // namespace
} // namespace tovira
