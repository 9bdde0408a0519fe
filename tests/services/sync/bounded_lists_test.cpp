// Statements over a list of ids bind one value however long the list: a first sync or a push of
// tens of thousands of rows goes past SQLite's limit of bound values in one statement.

#include "services/local_db/sql_test_database.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

TEST(BoundedLists, ListsPastTheBindingLimitSelectUpdateAndDeleteEveryListedRow)
{
    // Past 32,766, the most values one statement may bind.
    constexpr qsizetype count = 40'000;
    test::SqlTestDatabase db;
    const auto &patients = db.patientsTable();
    const DateTime at = DateTime::fromSecondsSinceEpoch(1'700'000'000);
    QStringList ids;
    await(db.transaction([&]() -> QCoro::Task<void> {
        for (qsizetype i = 0; i < count; ++i) {
            ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
            co_await db.insertRow(patients, test::patientRow(ids.last(), u"c1"_s, u"P"_s, u"0300"_s, at));
        }
    }));
    // Ids of no row, and a quote that must stay a value.
    const QStringList absent { QUuid::createUuid().toString(QUuid::WithoutBraces), u"x' OR '1'='1"_s };

    struct Case
    {
        const char *name;
        QStringList listed;
        qsizetype found;
    };
    const QList<Case> cases {
        { "every row", ids + absent, count },
        { "past the limit of one statement", ids.mid(0, 32'767), 32'767 },
        { "absent ids only", absent, 0 },
        { "no id", {}, 0 },
    };
    for (const Case &c : cases) {
        const auto found = await(db.select(patients).where(columnIn(patients.id(), c.listed)).get());
        EXPECT_EQ(found.size(), c.found) << c.name;
    }

    // Combined with another condition, and in the write forms.
    const QStringList renamed = ids.mid(1'000, 35'000);
    PatientsTableCompanion rename;
    rename.fullName = u"Renamed"_s;
    EXPECT_EQ(await(db.updateRows(patients,
                  columnIn(patients.id(), renamed) && columnEquals(patients.clinicId(), u"c1"_s), rename)),
        renamed.size());
    EXPECT_EQ(await(db.select(patients).where(columnEquals(patients.fullName(), u"Renamed"_s)).get()).size(),
        renamed.size());
    EXPECT_EQ(await(db.deleteRows(patients, columnIn(patients.id(), renamed))), renamed.size());
    EXPECT_EQ(await(db.select(patients).get()).size(), count - renamed.size());
}

} // namespace
} // namespace tovira
