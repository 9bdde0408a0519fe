#include "patient_screen_fixture.h"

#include "features/patients/screens/patient_search_view.h"

#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

TEST(PatientSearchCard, SubtitleAndInitial)
{
    const auto subtitle = [](const QString &number, const QString &mobile, std::optional<qint64> age,
                              std::optional<QString> gender) {
        Patient::Fields f;
        f.patientNumber = number;
        f.mobile = mobile;
        f.age = age;
        f.gender = std::move(gender);
        return PatientListModel::subtitle(Patient(f));
    };
    EXPECT_EQ(subtitle(u"P-0001"_s, u"0300"_s, 42, u"Female"_s), u"P-0001 • 0300 • 42 yrs • Female"_s);
    EXPECT_EQ(subtitle(QString(), u"0300"_s, std::nullopt, std::nullopt), u" • 0300"_s);
    EXPECT_EQ(subtitle(u"P-2"_s, u"0311"_s, 0, QString()), u"P-2 • 0311 • 0 yrs"_s);
    EXPECT_EQ(PatientListModel::initialOf(u"amina"_s), u"A"_s);
    EXPECT_EQ(PatientListModel::initialOf(QString()), u"?"_s);
}

class SearchScreenTest : public PatientScreenTest
{
protected:
    void SetUp() override
    {
        PatientScreenTest::SetUp();
        routeTo(u"/dashboard"_s, u"/patients/search"_s);
    }
    PatientSearchView *view() const { return fixture->find<PatientSearchView>("patientSearchView"); }
    void type(const QString &text) { item("patientSearchFieldInput")->setProperty("text", text); }
    [[nodiscard]] QStringList listedNames() const
    {
        QStringList names;
        for (const Patient &p : view()->results()->records())
            names.append(p.fullName());
        return names;
    }
    void waitForList(const QStringList &names)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !view()->results()->loading() && listedNames() == names; }, 3000))
            << listedNames().join(u',').toStdString();
    }
};

TEST_F(SearchScreenTest, OpensOnTheTwentyNewestAndSpacesSearchTheSame)
{
    for (int day = 1; day <= 22; ++day)
        stored(u"p%1"_s.arg(day), u"03%1"_s.arg(day), u"Patient %1"_s.arg(day), day);
    ASSERT_NE(load(u"SearchScreen"_s), nullptr);
    QStringList newest;
    for (int day = 22; day >= 3; --day)
        newest.append(u"Patient %1"_s.arg(day));
    waitForList(newest);
    EXPECT_TRUE(item("patientSearchList")->isVisible());
    EXPECT_EQ(shown("patientCardTitle"), u"Patient 22"_s);
    EXPECT_EQ(shown("patientCardSubtitle"), u" • 0322"_s);

    type(u"   "_s);
    QTest::qWait(PatientSearchView::debounceMs + 100);
    waitForList(newest);
}

TEST_F(SearchScreenTest, TypingIsDebouncedAndClearSearchesEmptyAtOnce)
{
    stored(u"a"_s, u"0300"_s, u"Amina Khan"_s, 1);
    stored(u"b"_s, u"0311"_s, u"Bilal Raza"_s, 2);
    ASSERT_NE(load(u"SearchScreen"_s), nullptr);
    waitForList({ u"Bilal Raza"_s, u"Amina Khan"_s });
    auto query = container.read(patientSearchQueryProvider);

    QElapsedTimer clock;
    clock.start();
    type(u"Am"_s);
    QTest::qWait(150);
    type(u"Ami"_s);
    EXPECT_EQ(query->state(), QString()); // the previous list stays during the pause
    EXPECT_EQ(listedNames().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->state() == u"Ami"_s; }, 2000));
    EXPECT_GE(clock.elapsed(), 150 + PatientSearchView::debounceMs - 25);
    waitForList({ u"Amina Khan"_s });

    type(u"zzz"_s);
    QTest::qWait(PatientSearchView::debounceMs + 100);
    waitForList({});
    EXPECT_EQ(item("emptyStateMessage")->property("text").toString(), u"No patients found."_s);
    EXPECT_FALSE(fixture->findItem("emptyStateAction")->isVisible());

    // Clear within the pause: the text typed before never reaches the query.
    type(u"Bil"_s);
    EXPECT_TRUE(item("patientSearchClear")->isVisible());
    fixture->click(item("patientSearchClear"));
    EXPECT_EQ(query->state(), QString());
    EXPECT_EQ(item("patientSearchFieldInput")->property("text").toString(), QString());
    QTest::qWait(PatientSearchView::debounceMs + 100);
    EXPECT_EQ(query->state(), QString());
    waitForList({ u"Bilal Raza"_s, u"Amina Khan"_s });
}

TEST_F(SearchScreenTest, AnEmptyClinicOffersRegistrationAndACardOpensTheProfile)
{
    ASSERT_NE(load(u"SearchScreen"_s), nullptr);
    waitForList({});
    EXPECT_EQ(item("emptyStateMessage")->property("text").toString(), u"No patients registered yet."_s);
    ASSERT_TRUE(item("emptyStateAction")->isVisible());
    fixture->click(item("emptyStateAction"));
    EXPECT_EQ(router->location(), u"/patients/register"_s);
    EXPECT_EQ(router->depth(), 3);

    routeTo(u"/dashboard"_s, u"/patients/search"_s);
    stored(u"a"_s, u"0300"_s, u"Amina Khan"_s);
    waitForList({ u"Amina Khan"_s });
    fixture->settle();
    fixture->click(item("patientCard0"));
    EXPECT_EQ(router->location(), u"/patients/a"_s);
    EXPECT_EQ(router->current().extra.value<Patient>().fullName(), u"Amina Khan"_s);
    EXPECT_FALSE(router->current().loadsPatient());
}

TEST_F(SearchScreenTest, BackGoesToTheDashboardWhenNothingLiesBelow)
{
    routeTo(u"/patients/search"_s);
    ASSERT_NE(load(u"SearchScreen"_s), nullptr);
    fixture->click(item("appBarBack"));
    EXPECT_EQ(router->location(), u"/dashboard"_s);
}

} // namespace
} // namespace tovira::test
