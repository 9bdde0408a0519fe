/*
 * Tests the billing page from its stored invoices up to the drawn cards: totals, the create
 * dialog, status changes and printing. Most tests put patients or invoices into the repositories,
 * open the page, act through the view or its form and then read the store, the snack bar or the
 * recorded print calls. Data is stored before the page opens where the first load should show it.
 * Work started by the page ends later, so results are awaited before they are compared.
 */
#include "clinic_screen_fixture.h"

#include "core/utils/format_pkr.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/billing/screens/billing_view.h"
#include "features/patients/providers/patient_providers.h"
#include "services/pdf/fake_print_service.h"
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/print_service_provider.h"
#include "support/wait_until.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::at;
using test::run;

InvoiceItem item(const QString &id, const QString &invoiceId, qint64 quantity, double price)
{
    return InvoiceItem({ .id = id,
        .invoiceId = invoiceId,
        .itemName = u"Consultation"_s,
        .quantity = quantity,
        .unitPrice = price,
        .createdAt = at(2) });
}

// Gives one line of quantity 1, so the total equals the price, and derives the line's id from the
// invoice's: "i1" holds "i1-1". The patient is named on the invoice itself and need not be
// registered to be shown.
Invoice invoice(const QString &id, const QString &status, double price, int day = 2)
{
    return Invoice({ .id = id,
        .patientId = u"p1"_s,
        .patientName = u"Amina Khan"_s,
        .createdAt = at(day),
        .updatedAt = at(day),
        .status = status,
        .items = { item(id + u"-1"_s, id, 1, price) } });
}

class BillingScreenTest : public test::ClinicScreenTest
{
protected:
    void SetUp() override
    {
        // The base prepares the container first; the fake printer then replaces the real service
        // before a page can ask for it.
        ClinicScreenTest::SetUp();
        container.overrideWithValue(printServiceProvider, std::shared_ptr<PrintService>(printer));
    }
    void store(const Invoice &i)
    {
        run(container.read(invoiceRepositoryProvider)->createInvoice(i, u"c1"_s));
    }
    void registerPatient(const QString &id, const QString &name)
    {
        // The phone number ends in the id's last character, so "p1" gets 03001112221. Ids that end
        // alike would share a number.
        run(container.read(patientRepositoryProvider)
                ->registerPatient(
                    test::patient(id, u"0300111222"_s + id.right(1), std::nullopt, name), u"c1"_s, u"u1"_s));
    }
    // Reads the repository afresh and not the page's model, so it shows what was really saved.
    [[nodiscard]] QList<Invoice> stored()
    {
        return storedIn(invoiceRepositoryProvider, &InvoiceRepository::watchInvoices);
    }
    /// Loads the page and waits for both of its reads: the list and the totals.
    BillingView *openScreen()
    {
        BillingView *page = openPage<BillingView>(u"BillingScreen"_s);
        // A page that failed to load is passed on as null for the caller to assert on.
        if (page) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !page->statsLoading(); }, 20000));
        }
        return page;
    }
    /// Opens the dialog and chooses the first patient found for the text.
    CreateInvoiceForm *createFor(BillingView *page, const QString &search)
    {
        page->openCreate();
        CreateInvoiceForm *form = page->dialog();
        form->setSearchText(search);
        // On a timeout the form comes back with nobody chosen, and the caller's own expectations
        // then fail.
        if (!QTest::qWaitFor([&] { return form->results()->rowCount() > 0; }, 20000))
            return form;
        form->selectResult(0);
        return form;
    }

    // Kept here as well as in the container, so a test can read the calls it recorded.
    std::shared_ptr<FakePrintService> printer = std::make_shared<FakePrintService>();
};

TEST(InvoiceListModel, TitleAndStatusMenuFollowTheInvoice)
{
    Invoice::Fields f = invoice(u"i1"_s, u"pending"_s, 100).fields();
    // Without a number the title shows a placeholder, which goes once the number is set below.
    EXPECT_EQ(InvoiceListModel::title(Invoice(f)), u"Amina Khan • Assigning #…"_s);
    f.invoiceNumber = u"INV-0007"_s;
    EXPECT_EQ(InvoiceListModel::title(Invoice(f)), u"Amina Khan • INV-0007"_s);

    // Flattens each menu entry to "label:status", so that wording, target and order are compared
    // together.
    const auto statuses = [](const QString &status, double total = 100) {
        QStringList out;
        for (const QVariant &e : InvoiceListModel::statusEntries(status, total))
            out << e.toMap().value(u"label"_s).toString() + u":"_s + e.toMap().value(u"status"_s).toString();
        return out;
    };
    // Paid leads only to refunded, and the two statuses below lead nowhere.
    EXPECT_EQ(statuses(u"pending"_s), QStringList({ u"Mark as Paid:paid"_s, u"Cancel:cancelled"_s }));
    EXPECT_EQ(statuses(u"paid"_s), QStringList({ u"Refund:refunded"_s }));
    EXPECT_TRUE(statuses(u"cancelled"_s).isEmpty());
    EXPECT_TRUE(statuses(u"refunded"_s).isEmpty());
    // Nothing to pay: a pending invoice of Rs 0.00 can only be cancelled.
    for (const double total : { 0.0, 0.004 })
        EXPECT_EQ(statuses(u"pending"_s, total), QStringList({ u"Cancel:cancelled"_s })) << total;
    // One paisa is the smallest amount that can be paid; 0.004 above still rounds to nothing.
    EXPECT_EQ(statuses(u"pending"_s, 0.01), QStringList({ u"Mark as Paid:paid"_s, u"Cancel:cancelled"_s }));
}

TEST_F(BillingScreenTest, TotalsSumEachStatusAndLeaveCancelledOut)
{
    store(invoice(u"i1"_s, u"paid"_s, 1500));
    store(invoice(u"i2"_s, u"paid"_s, 500, 3));
    store(invoice(u"i3"_s, u"pending"_s, 700, 4));
    store(invoice(u"i4"_s, u"cancelled"_s, 9000, 5));
    store(invoice(u"i5"_s, u"refunded"_s, 250, 6));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    // 1500 + 500 = 2000. The 9000 of the cancelled invoice appears in none of the three figures.
    EXPECT_DOUBLE_EQ(page->total(u"paid"_s), 2000);
    EXPECT_EQ(fixture->findItem("billingPaid")->property("value").toString(), formatPkr(2000));
    EXPECT_EQ(fixture->findItem("billingPending")->property("value").toString(), formatPkr(700));
    EXPECT_EQ(fixture->findItem("billingRefunds")->property("value").toString(), formatPkr(250));
    // Cancelled invoices are left out of the totals only; the list still has all five.
    EXPECT_EQ(page->invoices()->rowCount(), 5);
}

TEST_F(BillingScreenTest, LargestTotalsShowWhole)
{
    store(invoice(u"i1"_s, u"paid"_s, 9999999999.99));
    store(invoice(u"i2"_s, u"paid"_s, 9999999999.99, 3));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The exact sum is 19,999,999,999.98, which is shown rounded to whole rupees and must not be
    // shortened.
    EXPECT_EQ(fixture->findItem("billingPaid")->property("value").toString(), u"Rs 20,000,000,000"_s);
    const auto *rows = page->invoices();
    // Both invoices have the same total, so the check does not depend on which comes first.
    EXPECT_EQ(rows->data(rows->index(0), InvoiceListModel::TotalTextRole).toString(),
        u"Total: Rs 10,000,000,000"_s);
}

TEST_F(BillingScreenTest, EmptyListSaysSo)
{
    ASSERT_NE(openScreen(), nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("emptyStateMessage"), u"No invoices yet."_s);
    // Having no invoices gives a figure of zero, not a blank.
    EXPECT_EQ(fixture->findItem("billingPaid")->property("value").toString(), formatPkr(0));
}

TEST_F(BillingScreenTest, ItemLineChecksComeInOrder)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openCreate();
    CreateInvoiceForm *form = page->dialog();
    struct Case
    {
        QString name, quantity, price, error;
    };
    const QString quantityError = u"Quantity must be at least 1."_s;
    const QString priceError = u"Enter a valid unit price."_s;
    const QString pastColumn = u"Enter a valid unit price (at most 9,999,999,999.99)."_s;
    const QString pastTotal = u"Enter a valid unit price (a total of at most 9,999,999,999.99)."_s;
    const QString pastPaisa = u"Enter a valid unit price (at most two decimals)."_s;
    // The first case is wrong in all three fields and reports only the name; with the name right,
    // the quantity is reported before the price. 2147483648 is one more than a signed 32-bit
    // integer holds. Two times 9,999,999,999.99 has a valid price but too large a line amount,
    // hence its separate message.
    for (const Case &c :
        { Case { u"  "_s, u"0"_s, u"-5"_s, u"Item name is required."_s },
            Case { u"X-ray"_s, u"0"_s, u"-5"_s, quantityError },
            Case { u"X-ray"_s, u"-2"_s, u"5"_s, quantityError },
            Case { u"X-ray"_s, u"ab"_s, u"5"_s, quantityError },
            Case { u"X-ray"_s, u"1"_s, u"-5"_s, priceError },
            Case { u"X-ray"_s, u"1"_s, u"ab"_s, priceError },
            Case { u"X-ray"_s, u"1"_s, u"NaN"_s, priceError }, Case { u"X-ray"_s, u"1"_s, u""_s, priceError },
            // Past the backend's columns: integer quantity, numeric(12,2) price and line amount.
            Case { u"X-ray"_s, u"2147483648"_s, u"5"_s, quantityError },
            Case { u"X-ray"_s, u"99999999999"_s, u"5"_s, quantityError },
            Case { u"X-ray"_s, u"1"_s, u"1e20"_s, pastColumn },
            Case { u"X-ray"_s, u"1"_s, u"1e300"_s, pastColumn },
            Case { u"X-ray"_s, u"1"_s, u"10000000000"_s, pastColumn },
            Case { u"X-ray"_s, u"2"_s, u"9999999999.99"_s, pastTotal },
            // Past the paisa: the column would round it (0.001 to 0.00).
            Case { u"X-ray"_s, u"1"_s, u"0.001"_s, pastPaisa },
            Case { u"X-ray"_s, u"1"_s, u"0.004"_s, pastPaisa },
            Case { u"X-ray"_s, u"1"_s, u"0.005"_s, pastPaisa },
            Case { u"X-ray"_s, u"1"_s, u"1e-3"_s, pastPaisa },
            Case { u"X-ray"_s, u"1"_s, u"1.999"_s, pastPaisa },
            Case { u"X-ray"_s, u"1"_s, u"12.345"_s, pastPaisa } }) {
        SCOPED_TRACE(QString(c.name + u"|"_s + c.quantity + u"|"_s + c.price).toStdString());
        // Every field is set for each case, because a refused line leaves the form's texts to
        // whatever comes next.
        form->setProperty("itemName", c.name);
        form->setProperty("quantity", c.quantity);
        form->setProperty("unitPrice", c.price);
        form->addItem();
        EXPECT_EQ(form->errorText(), c.error);
        // A refused line must not be added, so the list stays empty through all the cases.
        EXPECT_TRUE(form->lines().isEmpty());
    }
    form->setProperty("itemName", u" X-ray "_s);
    form->setProperty("quantity", u"2"_s);
    // A price of zero is allowed, unlike a negative or an empty one.
    form->setProperty("unitPrice", u"0"_s);
    form->addItem();
    EXPECT_TRUE(form->errorText().isEmpty());
    ASSERT_EQ(form->lines().size(), 1);
    EXPECT_EQ(form->lines().front().fields().itemName, u"X-ray"_s);
    // The line already carries the id the invoice will be saved under.
    EXPECT_EQ(form->lines().front().fields().invoiceId, form->invoiceId());
    // A successful add readies the fields for the next line: the name is emptied and the quantity
    // returns to 1.
    EXPECT_EQ(form->property("quantity").toString(), u"1"_s);
    EXPECT_TRUE(form->property("itemName").toString().isEmpty());
}

TEST_F(BillingScreenTest, InvoiceTotalPastTheMoneyColumnRefusesTheLine)
{
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openCreate();
    CreateInvoiceForm *form = page->dialog();
    const auto add = [form](const QString &quantity, const QString &price) {
        form->setProperty("itemName", u"Surgery"_s);
        form->setProperty("quantity", quantity);
        form->setProperty("unitPrice", price);
        form->addItem();
    };
    // Fills the column to its limit with a single line.
    add(u"1"_s, u"9999999999.99"_s);
    EXPECT_TRUE(form->errorText().isEmpty());
    // The line is fine by itself, but the sum would be 10,000,000,000.00, one paisa too much.
    add(u"1"_s, u"0.01"_s);
    EXPECT_EQ(form->errorText(), u"Enter a valid unit price (a total of at most 9,999,999,999.99)."_s);
    // A free line leaves the sum at the limit, so it is accepted and the earlier error goes away.
    add(u"1"_s, u"0"_s);
    EXPECT_TRUE(form->errorText().isEmpty());
    // The largest quantity accepted, at no cost: 2147483647 times 0 adds nothing.
    add(u"2147483647"_s, u"0"_s);
    EXPECT_TRUE(form->errorText().isEmpty());
    // Three of the four lines were taken. The text below is the sum of 9,999,999,999.99 rounded to
    // whole rupees, not a sum past the limit.
    EXPECT_EQ(form->lines().size(), 3);
    EXPECT_EQ(form->totalText(), u"Rs 10,000,000,000"_s);
}

TEST_F(BillingScreenTest, SavingNeedsAChosenPatientAndALine)
{
    registerPatient(u"p1"_s, u"Amina Khan"_s);
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    CreateInvoiceForm *form = createFor(page, u"Amina"_s);
    EXPECT_EQ(form->selectedName(), u"Amina Khan"_s);
    // Choosing a patient writes the name into the search field and clears the results, without
    // starting a new search for that name.
    EXPECT_EQ(form->searchText(), u"Amina Khan"_s);
    EXPECT_EQ(form->results()->rowCount(), 0);

    form->setProperty("itemName", u"Consultation"_s);
    form->setProperty("unitPrice", u"500"_s);
    form->addItem();
    // Removing the only line leaves a chosen patient and nothing to bill, which is the case the
    // save must refuse.
    form->removeLine(0);
    form->save();
    EXPECT_EQ(form->errorText(), u"Add at least one item before saving."_s);

    form->addItem(); // the fields were emptied by the first add
    form->setProperty("itemName", u"Consultation"_s);
    form->setProperty("unitPrice", u"500"_s);
    form->addItem();
    // Typing after the choice forgets it.
    form->setSearchText(u"Amina Kha"_s);
    EXPECT_TRUE(form->selectedName().isEmpty());
    // Now there is a line but no patient, so the other message is due.
    form->save();
    EXPECT_EQ(form->errorText(), u"Please select a patient from the search results."_s);

    // Blanks alone are no search: nothing is started and no results appear.
    form->setSearchText(u"   "_s);
    EXPECT_FALSE(form->searching());
    EXPECT_EQ(form->results()->rowCount(), 0);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(BillingScreenTest, PatientSearchOpensOnAPageAndScrollsOnToEveryMatch)
{
    // Thirty more than a page makes the second page a partial one, so the end of the list is
    // reached after one more fetch.
    const int patients = int(ListPager::pageRows) + 30;
    for (int i = 0; i < patients; ++i) {
        // The number is padded to seven digits, so patient 12 gets 03000000012 and each patient
        // has a different one.
        run(container.read(patientRepositoryProvider)
                ->registerPatient(test::patient(u"p%1"_s.arg(i), u"0300%1"_s.arg(i, 7, 10, QChar(u'0')),
                                      std::nullopt, u"Amina %1"_s.arg(i)),
                    u"c1"_s, u"u1"_s));
    }
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->openCreate();
    CreateInvoiceForm *form = page->dialog();
    PatientListModel *results = form->results();

    form->setSearchText(u"amina"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !form->searching() && results->rowCount() > 0; }));
    EXPECT_EQ(results->rowCount(), ListPager::pageRows) << "one page first, not every match";
    ASSERT_TRUE(results->canFetchMore({}));
    // Does what a view does when it is scrolled to the end; the rows arrive later and are awaited.
    results->fetchMore({});
    ASSERT_TRUE(test::waitUntil([&] { return results->rowCount() == patients; }));
    EXPECT_FALSE(results->canFetchMore({}));

    // A new text replaces the list; its matches are fewer than a page.
    form->setSearchText(u"Amina 12"_s);
    // The old, full list may still be in place just after the text changes, so the wait also asks
    // for fewer rows than all patients.
    ASSERT_TRUE(test::waitUntil([&] { return !form->searching() && results->rowCount() < patients; }));
    // The count holds only while at least 130 patients are registered, so it needs a page of 100
    // rows or more.
    EXPECT_EQ(results->rowCount(), 11); // 12 and 120 to 129
    EXPECT_FALSE(results->canFetchMore({}));
    form->selectResult(0);
    EXPECT_EQ(results->rowCount(), 0);
    // After the choice the emptied list must not offer further pages of the old search.
    EXPECT_FALSE(results->canFetchMore({}));
}

TEST_F(BillingScreenTest, CreateStoresThePendingInvoiceWithItsLines)
{
    registerPatient(u"p1"_s, u"Amina Khan"_s);
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // Finds the patient by the start of the phone number, where the other tests search by name.
    CreateInvoiceForm *form = createFor(page, u"0300"_s);
    form->setProperty("diagnosis", u"  Fever "_s);
    form->setProperty("notes", u"   "_s);
    form->setProperty("itemName", u"Consultation"_s);
    form->setProperty("quantity", u"2"_s);
    form->setProperty("unitPrice", u"750.5"_s);
    form->addItem();
    // 2 × 750.5 = 1501.
    EXPECT_EQ(form->totalText(), formatPkr(1501));
    // Taken before the save, to compare with the stored invoice after the dialog has closed.
    const QString id = form->invoiceId();
    form->save();
    ASSERT_TRUE(saveEnded(form));
    EXPECT_EQ(snack(), u"Invoice created for Amina Khan."_s);
    EXPECT_FALSE(form->shown());
    ASSERT_EQ(stored().size(), 1);
    const Invoice::Fields saved = stored().front().fields();
    EXPECT_EQ(saved.id, id);
    EXPECT_EQ(saved.status, u"pending"_s);
    // The diagnosis is trimmed, while notes of blanks alone are stored as no value and not as an
    // empty text.
    EXPECT_EQ(saved.diagnosis, u"Fever"_s);
    EXPECT_FALSE(saved.notes.has_value());
    EXPECT_DOUBLE_EQ(saved.totalAmount, 1501);
    // The lines are stored with the invoice and are read back through a query of their own.
    EXPECT_EQ(run(container.read(invoiceRepositoryProvider)->getInvoiceItems(id)).size(), 1);
}

TEST_F(BillingScreenTest, SignedOutCreateKeepsTheDialogAndItsId)
{
    registerPatient(u"p1"_s, u"Amina Khan"_s);
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    CreateInvoiceForm *form = createFor(page, u"Amina"_s);
    form->setProperty("itemName", u"Consultation"_s);
    form->setProperty("unitPrice", u"500"_s);
    form->addItem();
    const QString id = form->invoiceId();
    // Signs out only after the form is complete, so the missing user is the sole reason for the
    // refusal.
    signedIn = false;
    form->save();
    ASSERT_TRUE(saveEnded(form));
    EXPECT_EQ(form->errorText(), u"You must be logged in to create an invoice."_s);
    EXPECT_TRUE(form->shown());
    EXPECT_EQ(form->lines().size(), 1);
    // With the id and the lines kept, another try would save the same invoice and not a second
    // one.
    EXPECT_EQ(form->invoiceId(), id);
}

TEST_F(BillingScreenTest, StatusChangeReportsTheStoredStatus)
{
    store(invoice(u"i1"_s, u"pending"_s, 1500));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    page->changeStatus(0, u"paid"_s);
    // The change runs on after the call returns; its message marks the end, and only then is the
    // store read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 20000));
    EXPECT_EQ(snack(), u"Invoice marked as paid."_s);
    EXPECT_EQ(stored().front().fields().status, u"paid"_s);
}

TEST_F(BillingScreenTest, DrawnCardAndDialogRowsReachThePageAndItsForm)
{
    registerPatient(u"p1"_s, u"Amina Khan"_s);
    store(invoice(u"i1"_s, u"pending"_s, 1500));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    // The card is drawn some time after the page's data has loaded, so its button is awaited
    // before the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture->findItem("invoicePrint") != nullptr; }, 20000));

    fixture->click(fixture->findItem("invoicePrint"));
    const QVariantMap request = openDialog();
    EXPECT_EQ(request.value(u"title"_s).toString(), u"Print Invoice"_s);
    // The request must be answered by its id before the test goes on to the card's menu.
    AppServices::instance()->dialogs()->dismiss(request.value(u"id"_s).toInt());

    fixture->click(fixture->findItem("invoiceStatusMenu"));
    // The entry has to have come to rest in the opened menu, or the click could miss it.
    ASSERT_TRUE(waitSettledIn("invoiceStatusEntry_paid"));
    fixture->click(fixture->findItem("invoiceStatusEntry_paid"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snack().isEmpty(); }, 20000));
    EXPECT_EQ(snack(), u"Invoice marked as paid."_s);
    EXPECT_EQ(stored().front().fields().status, u"paid"_s);

    page->openCreate();
    CreateInvoiceForm *form = page->dialog();
    auto *dialog = fixture->find<QObject>("createInvoiceDialog");
    // Waits for the dialog to be fully open before its rows are looked for and clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 20000));
    form->setSearchText(u"Amina"_s);
    ASSERT_TRUE(waitSettledIn("invoicePatientResult"));
    fixture->click(fixture->findItem("invoicePatientResult"));
    EXPECT_EQ(form->selectedName(), u"Amina Khan"_s);
    for (const QString &name : { u"Consultation"_s, u"Dressing"_s }) {
        // The quantity is left alone, since it starts at 1 and returns to 1 after each add.
        form->setProperty("itemName", name);
        form->setProperty("unitPrice", u"500"_s);
        form->addItem();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("invoiceRemoveLine"); }, 20000));
    fixture->click(fixture->findItem("invoiceRemoveLine"));
    ASSERT_EQ(form->lines().size(), 1);
    // The click removed the first of the two lines, which shows that the drawn row passes its own
    // position to the form.
    EXPECT_EQ(form->lines().front().fields().itemName, u"Dressing"_s);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(BillingScreenTest, PrintingWithoutACachedClinicUsesTheProductNameAndTheId)
{
    store(invoice(u"i1"_s, u"pending"_s, 1500));
    auto *page = openScreen();
    ASSERT_NE(page, nullptr);
    DialogHost *dialogs = AppServices::instance()->dialogs();

    page->printInvoice(0);
    QVariantMap request = openDialog();
    EXPECT_EQ(request.value(u"title"_s).toString(), u"Print Invoice"_s);
    // A dismissed choice must print nothing, which the count of calls further down confirms.
    dialogs->dismiss(request.value(u"id"_s).toInt());

    // Two prints after it, A4 then thermal: prints end in the order they were asked for, so
    // the thermal one is the second call only if the dismissed choice printed nothing.
    for (const QString &paper : { u"a4"_s, u"thermal"_s }) {
        page->printInvoice(0);
        // Each print raises a request of its own, so the id is read again before it is answered.
        request = openDialog();
        dialogs->accept(request.value(u"id"_s).toInt(), paper);
    }
    // Waits for two or more so that an extra call ends the wait and fails the exact count below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer->calls().size() >= 2; }, 20000));
    ASSERT_EQ(printer->calls().size(), 2);
    // The invoice has no number yet, so the document is named after its id.
    EXPECT_EQ(printer->calls().front().documentName, u"i1.pdf"_s);
    Invoice::Fields expected = stored().front().fields();
    // The lines are fetched separately and put into the invoice, so that the expected document is
    // built with them.
    expected.items = run(container.read(invoiceRepositoryProvider)->getInvoiceItems(u"i1"_s));
    // The documents are compared byte for byte, which needs the same invoice, heading and time;
    // the time comes from the test's clock.
    EXPECT_EQ(printer->calls().front().pdf,
        InvoicePdfService::buildA4(Invoice(expected), u"Tovira System"_s, clock.now()));
    EXPECT_EQ(printer->calls().at(1).pdf,
        InvoicePdfService::buildThermalReceipt(Invoice(expected), u"Tovira System"_s, clock.now()));
}

} // namespace
} // namespace tovira
