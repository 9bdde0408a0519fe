#include "patient_screen_fixture.h"

#include "features/patients/providers/patient_search_query.h"
#include "features/patients/screens/patient_search_view.h"

#include <QSignalSpy>

#include <memory>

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

/// A typing pause no test waits out.
constexpr int longerThanAnyTest = 24 * 60 * 60 * 1000;

class SearchScreenTest : public PatientScreenTest
{
protected:
    void SetUp() override
    {
        PatientScreenTest::SetUp();
        routeTo(u"/dashboard"_s, u"/patients/search"_s);
    }
    /// Loads the page with no typing pause: a typed text is searched for at the next turn of the
    /// event loop, so what the pause holds back shows without waiting it out.
    QObject *loadUnpaused()
    {
        QObject *screen = load(u"SearchScreen"_s);
        if (screen) {
            EXPECT_EQ(view()->typingPause(), 400); // what the product waits
            view()->setTypingPause(0);
        }
        return screen;
    }
    PatientSearchView *view() const { return fixture->find<PatientSearchView>("patientSearchView"); }
    void type(const QString &text) { item("patientSearchFieldInput")->setProperty("text", text); }
    [[nodiscard]] QStringList listedNames() const
    {
        QStringList names;
        for (const Patient &p : view()->results()->records())
            names.append(p->fullName);
        return names;
    }
    void waitForList(const QStringList &names)
    {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !view()->results()->loading() && listedNames() == names; }, 20000))
            << listedNames().join(u',').toStdString();
    }
    /// Every text the search query is given from now on, in order.
    [[nodiscard]] std::shared_ptr<QStringList> queriedTexts()
    {
        auto texts = std::make_shared<QStringList>();
        auto query = container.read(patientSearchQueryProvider);
        QObject::connect(query.get(), &PatientSearchQuery::stateChanged, view(),
            [texts, raw = query.get()] { texts->append(raw->state()); });
        return texts;
    }
};

TEST_F(SearchScreenTest, OpensOnTheTwentyNewestAndSpacesSearchTheSame)
{
    for (int day = 1; day <= 22; ++day)
        stored(u"p%1"_s.arg(day), u"03%1"_s.arg(day), u"Patient %1"_s.arg(day), day);
    ASSERT_NE(loadUnpaused(), nullptr);
    QStringList newest;
    for (int day = 22; day >= 3; --day)
        newest.append(u"Patient %1"_s.arg(day));
    waitForList(newest);
    EXPECT_TRUE(item("patientSearchList")->isVisible());
    EXPECT_EQ(shown("patientCardTitle"), u"Patient 22"_s);
    EXPECT_EQ(shown("patientCardSubtitle"), u" • 0322"_s);

    // The spaces reach the query, and the list it then delivers is the same twenty.
    QSignalSpy delivered(view()->results(), &RecordListModel::rowsDelivered);
    type(u"   "_s);
    auto query = container.read(patientSearchQueryProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->state() == u"   "_s; }, 20000));
    ASSERT_TRUE(delivered.count() > 0 || delivered.wait(20000));
    waitForList(newest);
}

TEST_F(SearchScreenTest, TypingIsDebouncedAndClearSearchesEmptyAtOnce)
{
    stored(u"a"_s, u"0300"_s, u"Amina Khan"_s, 1);
    stored(u"b"_s, u"0311"_s, u"Bilal Raza"_s, 2);
    ASSERT_NE(loadUnpaused(), nullptr);
    waitForList({ u"Bilal Raza"_s, u"Amina Khan"_s });
    auto query = container.read(patientSearchQueryProvider);
    const std::shared_ptr<QStringList> queried = queriedTexts();

    // Keys typed within one pause: the previous list stays, and only the last text is searched.
    type(u"A"_s);
    type(u"Am"_s);
    type(u"Ami"_s);
    EXPECT_EQ(query->state(), QString());
    EXPECT_EQ(listedNames().size(), 2);
    waitForList({ u"Amina Khan"_s });
    EXPECT_EQ(*queried, QStringList({ u"Ami"_s }));

    type(u"zzz"_s);
    waitForList({});
    EXPECT_EQ(item("emptyStateMessage")->property("text").toString(), u"No patients found."_s);
    EXPECT_FALSE(fixture->findItem("emptyStateAction")->isVisible());

    // Clear within the pause: the text typed before never reaches the query, not even once the
    // pause is over. A wait still under way would end at the next turn of the event loop, turns
    // before the cleared query's list arrives.
    queried->clear();
    view()->setTypingPause(longerThanAnyTest);
    type(u"Bil"_s);
    EXPECT_TRUE(item("patientSearchClear")->isVisible());
    fixture->click(item("patientSearchClear"));
    EXPECT_EQ(query->state(), QString());
    EXPECT_EQ(item("patientSearchFieldInput")->property("text").toString(), QString());
    view()->setTypingPause(0);
    waitForList({ u"Bilal Raza"_s, u"Amina Khan"_s });
    EXPECT_EQ(query->state(), QString());
    EXPECT_EQ(*queried, QStringList({ QString() }));
}

TEST_F(SearchScreenTest, APauseChangedWhileWaitingStartsTheWaitAgain)
{
    stored(u"a"_s, u"0300"_s, u"Amina Khan"_s, 1);
    ASSERT_NE(load(u"SearchScreen"_s), nullptr);
    waitForList({ u"Amina Khan"_s });
    auto query = container.read(patientSearchQueryProvider);

    // A pause far longer than the test: the typed text waits, whatever else the page delivers.
    view()->setTypingPause(longerThanAnyTest);
    QSignalSpy pauses(view(), &PatientSearchView::typingPauseChanged);
    type(u"Ami"_s);
    stored(u"b"_s, u"0311"_s, u"Amira Bibi"_s, 2);
    waitForList({ u"Amira Bibi"_s, u"Amina Khan"_s });
    EXPECT_EQ(query->state(), QString());

    view()->setTypingPause(0);
    EXPECT_EQ(pauses.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return query->state() == u"Ami"_s; }, 20000));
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
    EXPECT_EQ(router->current().extra.value<Patient>()->fullName, u"Amina Khan"_s);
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
