/*
 * Checks that a NUL character in typed search text is dropped before matching, so a search finds
 * what the remaining characters would find. SetUp stores two patients and one active medicine in
 * clinic c1, and two helpers return the ids found for a text. Patient ids come back newest first,
 * so the order of the expected lists counts.
 */
#include "sql_test_database.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

class SearchText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const DateTime base = DateTime::fromSecondsSinceEpoch(1'700'000'000);
        // Raised before each use, so p1 is created at second 1 and p2 at second 2, which lists p2
        // first.
        int order = 0;
        for (const auto &[id, name, mobile] : { std::tuple { u"p1"_s, u"Amina Khan"_s, u"0300-1112223"_s },
                 std::tuple { u"p2"_s, u"Kamil Shah"_s, u"0321-0000001"_s } }) {
            test::await(f.db->upsertRow(f.db->patientsTable(),
                PatientsTableCompanion::insert({ .id = id,
                    .clinicId = u"c1"_s,
                    .fullName = name,
                    .mobile = mobile,
                    .createdAt = base.addSecs(++order),
                    .updatedAt = base })));
        }
        auto medicine = MedicinesTableCompanion::insert({ .id = u"m1"_s,
            .clinicId = u"c1"_s,
            .medicineName = u"Panadol"_s,
            .createdAt = base,
            .updatedAt = base });
        medicine.isActive = true;
        test::await(f.db->upsertRow(f.db->medicinesTable(), medicine));
    }

    QStringList patients(const QString &text)
    {
        QStringList ids;
        for (const auto &row : test::await(f.db->watchPatients(u"c1"_s, text).first()))
            ids.append(row.id);
        return ids;
    }

    QStringList medicines(const QString &text)
    {
        QStringList ids;
        for (const auto &row : test::await(f.db->watchMedicineSearch(u"c1"_s, text).first()))
            ids.append(row.id);
        return ids;
    }

    test::QueriesFixture f;
};

TEST_F(SearchText, ANulInTheTypedTextIsLeftOut)
{
    const QChar nul(u'\0');
    // Long enough for the patient index, short enough for the plain scan, and at either end.
    const struct
    {
        // "Ami", NUL, "na" has to act as "Amina", and "0300", NUL, "-111" as the start of p1's
        // mobile. A lone NUL leaves nothing, which counts as a blank search and lists both
        // patients.
        QString typed;
        QStringList patients;
    } cases[] = {
        { u"Ami"_s + nul + u"na"_s, { u"p1"_s } },
        { u"Ka"_s + nul, { u"p2"_s } },
        { nul + u"Kamil Shah"_s + nul, { u"p2"_s } },
        { u"0300"_s + nul + u"-111"_s, { u"p1"_s } },
        { QString(nul), { u"p2"_s, u"p1"_s } },
    };
    for (const auto &c : cases) {
        // QString::replace changes its own object, so it works on a copy; the trace then shows a
        // backslash and 0 in place of the NUL.
        SCOPED_TRACE(QString(c.typed).replace(nul, u"\\0"_s).toStdString());
        QStringList found;
        // A throwing query is recorded as a failure and leaves found empty, and the loop still
        // goes on to the remaining cases.
        EXPECT_NO_THROW(found = patients(c.typed));
        EXPECT_EQ(found, c.patients);
    }
    // Medicines are searched by a query of their own, so the patient cases above do not cover
    // them.
    QStringList found;
    EXPECT_NO_THROW(found = medicines(u"Pan"_s + nul + u"adol"_s));
    EXPECT_EQ(found, QStringList { u"m1"_s });
}

} // namespace
} // namespace tovira
