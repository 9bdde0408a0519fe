/*
 * Checks the history page, which merges a patient's visits, invoices and lab reports into one
 * timeline, newest first. SetUp() stores the owner and puts the page's route on the router; the
 * tests then prepare their records or providers, open the screen and wait, because the three lists
 * load separately. Items carry their card's index in the name, so timelineTitle0 is the newest
 * entry. Long timelines, loading and failing lists, and dispensing from a card are covered too.
 */
#include "patient_record_screen_fixture.h"

#include "features/billing/providers/invoice_providers.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/screens/patient_history_view.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class PatientHistoryScreenTest : public PatientRecordScreenTest
{
protected:
    void SetUp() override
    {
        PatientRecordScreenTest::SetUp();
        owner = stored(u"p1"_s, u"0300"_s, u"Amina Khan"_s);
        routeTo(u"/patients/search"_s, u"/patients/p1"_s);
        router->push(u"/patients/p1/history"_s);
    }
    PatientHistoryView *view() const { return fixture->find<PatientHistoryView>("patientHistoryView"); }
    QString shownAt(const std::string &name) const { return shown(name.c_str()); }
    bool visibleAt(const std::string &name) const { return visible(name.c_str()); }
    void storeInvoice(const QString &id, double total, int day)
    {
        // One line of quantity 1, so its unit price is the invoice's total; no total is passed
        // separately.
        const InvoiceItem line({ .id = id + u"-1"_s,
            .invoiceId = id,
            .itemName = u"Consultation"_s,
            .quantity = 1,
            .unitPrice = total,
            .createdAt = at(day) });
        run(container.read(invoiceRepositoryProvider)
                ->createInvoice(Invoice({ .id = id,
                                    .patientId = u"p1"_s,
                                    .patientName = u"Amina Khan"_s,
                                    .createdAt = at(day),
                                    .updatedAt = at(day),
                                    .items = { line } }),
                    clinic()));
    }

    Patient owner;
};

TEST_F(PatientHistoryScreenTest, VisitsInvoicesAndReportsMergeNewestFirst)
{
    // The records are stored for 10, 14, 12 and 16 March in that order, so neither the order of
    // storing nor grouping by kind can pass for the sorting.
    storedVisit({ .id = u"v-old"_s,
        .visitDate = at(10),
        .chiefComplaint = u"Fever"_s,
        .diagnosis = u"Flu"_s,
        .bloodPressure = u"120/80"_s,
        .temperature = u"101 F"_s,
        .visitType = u"consultation"_s });
    storedVisit(
        { .id = u"v-new"_s, .visitDate = at(14), .chiefComplaint = u""_s, .visitType = u"follow_up"_s });
    storeInvoice(u"i1"_s, 1250.75, 12);
    LabReport::Fields report = labReport(u"r1"_s, u"p1"_s, std::nullopt).fields();
    report.summary = u"Normal"_s;
    report.createdAt = at(16);
    run(container.read(labReportRepositoryProvider)->createReport(LabReport(report), clinic(), std::nullopt));

    ASSERT_NE(open(u"PatientHistoryScreen"_s, owner), nullptr);
    // Four entries mean that the three lists have arrived; an earlier look could find a card at
    // another index.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->timeline()->count() == 4; }, 20000));
    fixture->settle();
    EXPECT_EQ(shown("appBarTitle"), u"History — Amina Khan"_s);

    struct Card
    {
        QString title, time, subtitle, tag;
    };
    // Amounts are rounded to whole rupees, 1250.75 to Rs. 1251, and an invoice without a number
    // reads "pending #". A visit's subtitle has the diagnosis on its first line and the vitals,
    // joined by a dot, on the second.
    const Card expected[] = {
        { u"Blood Test"_s, u"16 Mar 2026"_s, u"Normal"_s, u"pending"_s },
        { u"Visit"_s, u"14 Mar 2026"_s, QString(), u"follow_up"_s },
        { u"Invoice (pending #)"_s, u"12 Mar 2026"_s, u"Rs. 1251"_s, u"pending"_s },
        { u"Visit — Fever"_s, u"10 Mar 2026"_s, u"Flu\nBP: 120/80 · Temp: 101 F"_s, u"consultation"_s },
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        EXPECT_EQ(shownAt("timelineTitle" + n), expected[i].title);
        EXPECT_EQ(shownAt("timelineTime" + n), expected[i].time);
        EXPECT_EQ(shownAt("timelineSubtitle" + n), expected[i].subtitle);
        EXPECT_TRUE(visibleAt("timelineTag" + n));
        EXPECT_EQ(item(("timelineTag" + n).c_str())->property("status").toString(), expected[i].tag);
        EXPECT_FALSE(visibleAt("medicinesGiven" + n)); // no prescriptions here
    }
    EXPECT_FALSE(visible("historyEmpty"));
}

TEST_F(PatientHistoryScreenTest, ALongTimelineMakesOnlyTheCardsOnScreenAndReachesEveryEntryInOrder)
{
    // The visits are numbered 0 to 59 from the oldest, and the invoice of 25 March is newer than
    // them all. It takes card 0, so card n shows visit 60 - n: card 1 is Visit 59 and card 60 is
    // Visit 0.
    constexpr int visits = 60;
    storedVisits(visits);
    storeInvoice(u"i1"_s, 500, 25);
    ASSERT_NE(open(u"PatientHistoryScreen"_s, owner), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view()->timeline()->count() == visits + 1; }, 20000));
    ASSERT_EQ(waitShown("timelineSubtitle0"), u"Rs. 500"_s);
    EXPECT_EQ(waitShown("timelineTitle1"), u"Visit — Visit 59"_s); // the next card may be made a turn later
    // Fewer than 30 cards for 61 entries: the timeline must not build cards for entries far off
    // screen.
    EXPECT_LT(madeCards(u"timelineCard"_s), visits / 2);

    EXPECT_EQ(scrolledToEnd("patientHistoryBody", "timelineTitle60"), u"Visit — Visit 0"_s);
    EXPECT_EQ(waitShown("timelineTitle59"), u"Visit — Visit 1"_s);
    EXPECT_LT(madeCards(u"timelineCard"_s), visits / 2);
}

TEST_F(PatientHistoryScreenTest, EmptyOnlyOnceAllThreeListsHaveLoadedAndAFailedListIsNamed)
{
    // The invoices answer when the test says so.
    std::optional<Ref> invoices;
    // Overridden before the page opens, so its first read lands here. The factory keeps the Ref,
    // through which the test later sets the answer, and reports loading until then.
    container.overrideFactory(patientInvoicesProvider, [&](Ref &ref, const QString &) {
        invoices = ref;
        return AsyncValue<QList<Invoice>>::loading();
    });
    ASSERT_NE(open(u"PatientHistoryScreen"_s, owner), nullptr);
    // The visits and the lab reports answer; the invoices still load.
    const auto answered = [&](const auto &provider) { return !container.read(provider).isLoading(); };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return answered(patientVisitsProvider(u"p1"_s)) && answered(patientLabReportsProvider(u"p1"_s));
        },
        20000));
    fixture->settle();
    // Two of the three lists have answered, yet the page still spins: calling the history empty
    // now could prove wrong once the invoices come.
    EXPECT_TRUE(view()->loading());
    EXPECT_TRUE(visible("historySpinner"));
    EXPECT_FALSE(visible("historyEmpty"));

    ASSERT_TRUE(invoices);
    invoices->set(AsyncValue<QList<Invoice>>::data({}));
    fixture->settle();
    EXPECT_FALSE(visible("historySpinner"));
    EXPECT_EQ(shown("emptyStateMessage"), u"No history recorded yet."_s);

    invoices->set(
        AsyncValue<QList<Invoice>>::failure(std::make_exception_ptr(AppException(u"disk I/O error"_s))));
    fixture->settle();
    EXPECT_EQ(shown("historyFailure0"), u"Failed to load invoices: disk I/O error"_s);
    EXPECT_FALSE(visible("historyEmpty")); // not "nothing recorded": the invoices are unknown
}

TEST_F(PatientHistoryScreenTest, DispensingFromAVisitCardLeavesTheCardAndItsLines)
{
    // 40 in stock; the line below takes 1 tablet twice a day for 5 days, 10 in all, which leaves
    // the 30 checked after dispensing.
    run(container.read(medicineFormProvider)->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 40)));
    storedVisit({ .id = u"v1"_s, .visitDate = at(10), .chiefComplaint = u"Fever"_s });
    // The last argument links the line to medicine m1, whose stock is deducted.
    storedPrescription(u"rx1"_s, u"v1"_s,
        { medicineLine(u"l1"_s, u"rx1"_s, u"Panadol"_s, u"1 tablet"_s, u"1-0-1"_s, u"5"_s, u"m1"_s) });
    ASSERT_NE(open(u"PatientHistoryScreen"_s, owner), nullptr);
    ASSERT_EQ(waitShown("medicineLine0_0"), u"• Panadol (1 tablet · 1-0-1 · 5)"_s);
    EXPECT_EQ(shown("timelineDispense0Label"), u"Dispense & Deduct Stock"_s);

    fixture->click(item("timelineDispense0"));
    // A QPointer, because the dialog is released after it closes and the wait below may still look
    // at it: it turns null instead of dangling.
    QPointer<QObject> dialog = fixture->find<QObject>("dispensePrescriptionDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 20000));
    press("dispenseAll");
    // The dialog closes after the dispensing and is then released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->property("visible").toBool(); }, 20000));
    // Read straight from the table, so the figure is what was stored and not a list held in
    // memory.
    const auto stock = [&] {
        SqlConnection *connection = run(container.read(appDatabaseProvider)->openedConnection());
        return std::get<qint64>(
            connection->select(u"SELECT stock_quantity FROM medicines_table WHERE id = 'm1'"_s)
                .front()
                .at(0));
    };
    EXPECT_EQ(stock(), 30);
    // The page settles before the card is checked again: dispensing neither removes it nor hides
    // its button.
    fixture->settle();
    EXPECT_EQ(view()->timeline()->count(), 1);
    EXPECT_EQ(shown("timelineTitle0"), u"Visit — Fever"_s);
    EXPECT_EQ(shown("medicineLine0_0"), u"• Panadol (1 tablet · 1-0-1 · 5)"_s);
    EXPECT_TRUE(visible("timelineDispense0"));
}

} // namespace
} // namespace tovira::test
