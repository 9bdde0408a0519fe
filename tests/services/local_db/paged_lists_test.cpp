#include "sql_test_database.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime base = DateTime::fromSecondsSinceEpoch(1'700'000'000);

/// "id status name" of each row, as the billing list shows them, a line each.
std::string shown(const QList<InvoiceWithPatient> &rows)
{
    QStringList out;
    for (const InvoiceWithPatient &row : rows)
        out.append(row.invoice.id + u' ' + row.invoice.status + u' ' + row.patientName);
    return out.join(u'\n').toStdString();
}

/// The first `rows` lines.
std::string firstLines(const std::string &lines, qsizetype rows)
{
    const QStringList all = QString::fromStdString(lines).split(u'\n');
    return all.mid(0, rows).join(u'\n').toStdString();
}

/// A clinic of 250 invoices, three to each issue time (rows of equal times are ordered by id
/// alone), spread over ten patients, beside another clinic's.
class PagedLists : public ::testing::Test
{
protected:
    PagedLists()
    {
        test::await(db.transaction([this]() -> QCoro::Task<> {
            for (int p = 0; p < 10; ++p) {
                auto write = db.upsertRow(db.patientsTable(),
                    test::patientRow(u"p%1"_s.arg(p), u"c1"_s, u"Patient %1"_s.arg(p), u"0300"_s, base));
                co_await std::move(write);
            }
            for (int i = 0; i < 250; ++i) {
                auto write
                    = db.insertRow(db.invoicesTable(), invoice(u"i%1"_s.arg(i, 3, 10, QChar(u'0')), i));
                co_await std::move(write);
            }
            auto other = db.insertRow(db.invoicesTable(), invoice(u"other"_s, 400, u"c2"_s));
            co_await std::move(other);
        }));
    }

    static InvoicesTableCompanion invoice(const QString &id, int i, const QString &clinic = u"c1"_s)
    {
        auto row = InvoicesTableCompanion::insert({ .id = id,
            .clinicId = clinic,
            .patientId = u"p%1"_s.arg(i % 10),
            .issuedAt = base.addSecs(i / 3),
            .updatedAt = base });
        row.totalAmount = 100.0 + i;
        row.status = QStringList { u"paid"_s, u"pending"_s, u"refunded"_s, u"cancelled"_s }[i % 4];
        return row;
    }

    /// The whole list in the paged list's order: newest first, rows of one time by id.
    std::string whole()
    {
        QList<InvoiceWithPatient> rows = test::await(db.watchInvoicesWithPatient(u"c1"_s).first());
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            if (a.invoice.issuedAt != b.invoice.issuedAt)
                return b.invoice.issuedAt < a.invoice.issuedAt;
            return b.invoice.id < a.invoice.id;
        });
        return shown(rows);
    }

    /// Follows the clinic's paged invoices, keeping each delivery.
    struct Follow
    {
        Follow(AppDatabase &db)
            : subscription(db.pageInvoicesWithPatient(u"c1"_s).listen(
                [this](const ListPage<InvoiceWithPatient> &page) { pages.append(page); }))
        {
            test::drainEvents();
        }
        [[nodiscard]] const ListPage<InvoiceWithPatient> &last() const { return pages.last(); }
        QList<ListPage<InvoiceWithPatient>> pages;
        Subscription subscription;
    };

    void setStatus(const QString &id, const QString &status)
    {
        InvoicesTableCompanion changes;
        changes.status = status;
        test::await(db.updateRows(db.invoicesTable(), columnEquals(db.invoicesTable().id(), id), changes));
    }

    test::QueriesFixture f;
    AppDatabase &db = *f.db;
};

// The list opens on one page; each request reads on from the last row, and the pages together are
// the whole list in its order, every row once, the last one saying nothing more is left.
TEST_F(PagedLists, PagesReachEveryRowInTheListsOrder)
{
    Follow follow(db);
    ASSERT_EQ(follow.pages.size(), 1);
    EXPECT_EQ(follow.last().rows.size(), ListPager::pageRows);
    EXPECT_FALSE(follow.last().complete);

    const std::string all = whole();
    ASSERT_EQ(QString::fromStdString(all).count(u'\n'), 249);
    EXPECT_EQ(shown(follow.last().rows), firstLines(all, ListPager::pageRows));
    // A request for rows it has reads nothing.
    follow.last().pager->want(50);
    test::drainEvents();
    EXPECT_EQ(follow.pages.size(), 1);

    for (qsizetype wanted = 2 * ListPager::pageRows; !follow.last().complete; wanted += ListPager::pageRows) {
        const qsizetype before = follow.pages.size();
        follow.last().pager->want(wanted);
        test::drainEvents();
        ASSERT_EQ(follow.pages.size(), before + 1);
        EXPECT_EQ(shown(follow.last().rows), firstLines(all, wanted));
    }
    EXPECT_EQ(shown(follow.last().rows), all);
}

// A write re-delivers the rows wanted so far as the query now gives them: a row changed or gone in
// place (the next one coming in at the end), a name changed, a row new at the top or moved in; a
// write beyond them changes nothing shown.
TEST_F(PagedLists, WritesReDeliverTheRowsRead)
{
    Follow follow(db);
    follow.last().pager->want(150);
    test::drainEvents();
    ASSERT_EQ(follow.last().rows.size(), 150);

    struct Write
    {
        const char *what;
        std::function<void()> write;
    };
    const Write writes[] = {
        { "a status in place", [this] { setStatus(u"i248"_s, u"paid"_s); } },
        { "a patient renamed",
            [this] {
                test::await(db.upsertRow(db.patientsTable(),
                    test::patientRow(u"p8"_s, u"c1"_s, u"Amina Malik"_s, u"0300"_s, base)));
            } },
        { "a row deleted",
            [this] {
                test::await(
                    db.deleteRows(db.invoicesTable(), columnEquals(db.invoicesTable().id(), u"i200"_s)));
            } },
        { "a row new at the top",
            [this] { test::await(db.insertRow(db.invoicesTable(), invoice(u"i999"_s, 999))); } },
        { "a row beyond those read", [this] { setStatus(u"i010"_s, u"paid"_s); } },
        { "a row beyond moved to the top",
            [this] {
                InvoicesTableCompanion changes;
                changes.issuedAt = base.addSecs(2000);
                test::await(db.updateRows(
                    db.invoicesTable(), columnEquals(db.invoicesTable().id(), u"i005"_s), changes));
            } },
        { "another clinic's row", [this] { setStatus(u"other"_s, u"paid"_s); } },
    };
    for (const Write &w : writes) {
        SCOPED_TRACE(w.what);
        const qsizetype before = follow.pages.size();
        w.write();
        test::drainEvents();
        ASSERT_GE(follow.pages.size(), before + 1);
        EXPECT_EQ(shown(follow.last().rows), firstLines(whole(), 150));
        EXPECT_FALSE(follow.last().complete);
    }
    // Read on, the list is whole again, the moved and new rows each once.
    follow.last().pager->want(1000);
    test::drainEvents();
    EXPECT_TRUE(follow.last().complete);
    EXPECT_EQ(shown(follow.last().rows), whole());
}

// The billing totals come from the database over every invoice of the clinic, not from the rows
// a list has read: they equal the sums over the whole list.
TEST_F(PagedLists, TotalsAreTheWholeListsSums)
{
    const QList<InvoiceWithPatient> all = test::await(db.watchInvoicesWithPatient(u"c1"_s).first());
    QHash<QString, double> sums;
    for (const InvoiceWithPatient &row : all)
        sums[row.invoice.status] += row.invoice.totalAmount;
    const auto totals = test::await(db.watchInvoiceTotalsByStatus(u"c1"_s).first());
    ASSERT_EQ(totals.size(), sums.size());
    for (const auto &[status, total] : totals)
        EXPECT_DOUBLE_EQ(total, sums.value(status)) << status.toStdString();
}

// The patient search read in pages gives the rows of the whole search, in its order, for a
// fragment the trigram index serves and one it does not; without a text it keeps its 20.
TEST(PagedPatientSearch, PagesGiveTheWholeSearchAndTheEmptyTextKeepsItsLimit)
{
    test::QueriesFixture f;
    AppDatabase &db = *f.db;
    test::await(db.transaction([&db]() -> QCoro::Task<> {
        for (int i = 0; i < 260; ++i) {
            const QString name = (i % 3 ? u"Kamran "_s : u"Bilal "_s) + QString::number(i);
            auto write = db.upsertRow(db.patientsTable(),
                test::patientRow(
                    u"p%1"_s.arg(i, 3, 10, QChar(u'0')), u"c1"_s, name, u"0300"_s, base.addSecs(i / 2)));
            co_await std::move(write);
        }
    }));
    const auto ids = [](const QList<PatientsTableData> &rows) {
        QStringList out;
        for (const PatientsTableData &row : rows)
            out.append(row.id);
        return out;
    };
    for (const QString &text : { u"am"_s, u"amr"_s, u""_s }) {
        SCOPED_TRACE(text.toStdString());
        QList<PatientsTableData> whole = test::await(db.watchPatients(u"c1"_s, text).first());
        std::stable_sort(whole.begin(), whole.end(), [](const auto &a, const auto &b) {
            return a.createdAt != b.createdAt ? b.createdAt < a.createdAt : b.id < a.id;
        });
        QList<ListPage<PatientsTableData>> pages;
        const Subscription subscription
            = db.pagePatients(u"c1"_s, text).listen([&pages](const ListPage<PatientsTableData> &page) {
                  pages.append(page);
              });
        test::drainEvents();
        ASSERT_FALSE(pages.isEmpty());
        while (!pages.last().complete) {
            const qsizetype before = pages.size();
            pages.last().pager->want(pages.last().rows.size() + ListPager::pageRows);
            test::drainEvents();
            ASSERT_EQ(pages.size(), before + 1);
        }
        EXPECT_EQ(ids(pages.last().rows), ids(whole));
        EXPECT_EQ(pages.last().rows.size(), text.isEmpty() ? 20 : 173);
    }
}

// The medicines page's catalogue read in pages: every medicine once, by name in the engine's byte
// order (capitals first) and medicines of one name by id, across pages whose bounds fall inside a
// run of one name; a rename moves a medicine among the rows read. The page's counts of all and of
// the active are the database's over the whole catalogue, and follow a switch.
TEST(PagedMedicines, PagesReachEveryMedicineByNameAndTheCountsAreTheWholeCatalogues)
{
    test::QueriesFixture f;
    AppDatabase &db = *f.db;
    // 230 medicines under 30 names, seven or eight of each (so that a page ends inside a run of
    // one name), written in an order unlike the list's.
    const auto medicine = [](int i, const QString &clinic, const QString &prefix) {
        const QString name = (i % 30 == 0 ? u"amoxil %1"_s : u"Med %1"_s).arg(i % 30, 2, 10, QChar(u'0'));
        auto row = MedicinesTableCompanion::insert(
            { .id = prefix + u"%1"_s.arg((i * 97) % 1000, 3, 10, QChar(u'0')),
                .clinicId = clinic,
                .medicineName = name,
                .createdAt = base,
                .updatedAt = base });
        row.isActive = i % 3 != 0;
        return row;
    };
    test::await(db.transaction([&]() -> QCoro::Task<> {
        for (int i = 0; i < 230; ++i) {
            auto write = db.insertRow(db.medicinesTable(), medicine(i, u"c1"_s, u"m"_s));
            co_await std::move(write);
        }
        auto other = db.insertRow(db.medicinesTable(), medicine(1, u"c2"_s, u"x"_s));
        co_await std::move(other);
    }));
    const auto whole = [&] {
        QList<MedicinesTableData> rows = test::await(db.watchMedicines(u"c1"_s).first());
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            const QByteArray x = a.medicineName.toUtf8(), y = b.medicineName.toUtf8();
            return x != y ? x < y : a.id < b.id;
        });
        QStringList out;
        for (const MedicinesTableData &row : rows)
            out.append(row.medicineName + u' ' + row.id);
        return out;
    };
    const auto shown = [](const ListPage<MedicinesTableData> &page) {
        QStringList out;
        for (const MedicinesTableData &row : page.rows)
            out.append(row.medicineName + u' ' + row.id);
        return out;
    };

    QList<ListPage<MedicinesTableData>> pages;
    const Subscription subscription = db.pageMedicines(u"c1"_s).listen(
        [&pages](const ListPage<MedicinesTableData> &page) { pages.append(page); });
    test::drainEvents();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.last().rows.size(), ListPager::pageRows);
    EXPECT_EQ(shown(pages.last()), whole().mid(0, ListPager::pageRows));
    pages.last().pager->want(2 * ListPager::pageRows);
    test::drainEvents();
    EXPECT_EQ(shown(pages.last()), whole().mid(0, 2 * ListPager::pageRows));

    // The last medicine read renamed to the top, then read on to the end.
    const QString moved = pages.last().rows.last().id;
    MedicinesTableCompanion renamed;
    renamed.medicineName = u"Aaa"_s;
    test::await(db.updateRows(db.medicinesTable(), columnEquals(db.medicinesTable().id(), moved), renamed));
    test::drainEvents();
    EXPECT_EQ(shown(pages.last()), whole().mid(0, 2 * ListPager::pageRows));
    EXPECT_EQ(pages.last().rows.first().id, moved);
    while (!pages.last().complete) {
        const qsizetype before = pages.size();
        pages.last().pager->want(pages.last().rows.size() + ListPager::pageRows);
        test::drainEvents();
        ASSERT_EQ(pages.size(), before + 1);
    }
    EXPECT_EQ(shown(pages.last()), whole());
    EXPECT_EQ(pages.last().rows.size(), 230);

    // 77 of the 230 (every third) are disabled; the other clinic's medicine is not counted.
    EXPECT_EQ(test::await(db.watchMedicineCounts(u"c1"_s).first()), (std::pair<qint64, qint64>(230, 153)));
    const bool wasActive = pages.last().rows.first().isActive;
    test::await(db.setMedicineActive(moved, !wasActive));
    const qint64 active = wasActive ? 152 : 154;
    EXPECT_EQ(test::await(db.watchMedicineCounts(u"c1"_s).first()), (std::pair<qint64, qint64>(230, active)));
    EXPECT_EQ(test::await(db.watchMedicineCounts(u"c9"_s).first()), (std::pair<qint64, qint64>(0, 0)));
}

} // namespace
} // namespace tovira
