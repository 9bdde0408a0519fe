/*
 * Checks that an invoice and its lines are stored as one unit, with the total worked out from the
 * lines, and that only some invoices count as today's revenue. Creation runs in a transaction, so
 * a refused line takes the invoice row with it. Status changes go through the notifier but, unlike
 * creation, leave its state untouched when they succeed. Some tests use the repository directly to
 * get at the returned invoice or to choose issue times and statuses freely.
 */
#include "clinic_operations_fixture.h"

#include "features/billing/providers/invoice_providers.h"

#include <QSignalSpy>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

// The invoice id given here matches no invoice in the tests, so a line found under "i1" had its id
// set by the repository.
InvoiceItem item(const QString &id, qint64 quantity, double price)
{
    return InvoiceItem({ .id = id,
        .invoiceId = u"not-this-one"_s,
        .itemName = u"Consultation"_s,
        .quantity = quantity,
        .unitPrice = price,
        .createdAt = test::at(20) });
}

// The total of 5.0 agrees with none of the line sums used below, so a stored total that matches
// the lines cannot have come from the caller.
Invoice invoice(const QString &id, QList<InvoiceItem> items, DateTime issued = test::at(20, 9),
    const QString &status = u"pending"_s, const QString &patientId = u"p1"_s)
{
    return Invoice({ .id = id,
        .patientId = patientId,
        .createdAt = issued,
        .updatedAt = issued,
        .totalAmount = 5.0,
        .status = status,
        .items = std::move(items) });
}

class InvoiceAccess : public test::ClinicOperationsTest
{
protected:
    InvoiceNotifier &notifier() { return *container.read(invoiceActionProvider); }
    InvoiceRepository &repository() { return *container.read(invoiceRepositoryProvider); }
};

TEST_F(InvoiceAccess, TotalComesFromTheLinesWhateverTheCallerPassed)
{
    const Invoice stored = run(repository().createInvoice(
        invoice(u"i1"_s, { item(u"l1"_s, 2, 150.0), item(u"l2"_s, 1, 99.5) }), u"c1"_s));
    // 2 x 150.0 + 1 x 99.5 = 399.5, in place of the 5.0 passed in.
    EXPECT_DOUBLE_EQ(stored->totalAmount, 399.5);
    EXPECT_EQ(stored->items.size(), 2);
    EXPECT_EQ(text(u"SELECT total_amount FROM invoices_table WHERE id = 'i1'"_s).toDouble(), 399.5);
    EXPECT_EQ(text(u"SELECT local_op FROM invoices_table WHERE id = 'i1'"_s), u"insert");
    EXPECT_EQ(
        text(u"SELECT count(*) FROM invoice_items_table WHERE invoice_id = 'i1' AND local_op = 'insert' "
             "AND clinic_id = 'c1'"_s),
        u"2");

    // Lines can be read for printing while the invoice is pending.
    const QList<InvoiceItem> lines = run(repository().getInvoiceItems(u"i1"_s));
    ASSERT_EQ(lines.size(), 2);
    // The line was built with another invoice id and is read back under its real parent.
    EXPECT_EQ(lines.at(0)->invoiceId, u"i1");
}

TEST_F(InvoiceAccess, RefusedInvoicesWriteNothing)
{
    // No trigger is in place yet, so this refusal comes from the empty list of lines alone.
    EXPECT_FALSE(run(notifier().create(invoice(u"i1"_s, {}))));
    EXPECT_EQ(notifier().state().errorMessage, u"An invoice must have at least one item."_s);

    // A failing line rolls back the invoice row too.
    failWrites(u"invoice_items_table"_s, u"NEW.id = 'l2'"_s);
    EXPECT_FALSE(
        run(notifier().create(invoice(u"i2"_s, { item(u"l1"_s, 1, 10.0), item(u"l2"_s, 1, 10.0) }))));
    EXPECT_EQ(text(u"SELECT count(*) FROM invoices_table"_s), u"0");
    EXPECT_EQ(text(u"SELECT count(*) FROM invoice_items_table"_s), u"0");

    signedIn = false;
    EXPECT_FALSE(run(notifier().create(invoice(u"i3"_s, { item(u"l3"_s, 1, 1.0) }))));
    EXPECT_EQ(notifier().state().errorMessage, u"You must be logged in to create an invoice."_s);
}

// A successful status change neither announces a state nor clears an older error; a refused one
// does set the error.
TEST_F(InvoiceAccess, StatusChangeSetsNoBusyStateAndKeepsAPendingInsert)
{
    ASSERT_TRUE(run(notifier().create(invoice(u"i1"_s, { item(u"l1"_s, 1, 100.0) }))));
    notifier().setState({ .isLoading = false, .errorMessage = u"earlier failure"_s });
    // Created after setState, or that call's own signal would be counted.
    QSignalSpy changes(&notifier(), &ActionNotifier::stateChanged);
    ASSERT_TRUE(run(notifier().setStatus(u"i1"_s, u"paid"_s)));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(notifier().state().errorMessage, u"earlier failure"_s);
    EXPECT_EQ(
        text(u"SELECT status || '/' || local_op FROM invoices_table WHERE id = 'i1'"_s), u"paid/insert");

    // With the insert marked as pushed, the next status change has no pending operation to keep
    // and records update_status.
    markPushed(u"invoices_table"_s, u"i1"_s);
    ASSERT_TRUE(run(notifier().setStatus(u"i1"_s, u"refunded"_s)));
    EXPECT_EQ(text(u"SELECT local_op FROM invoices_table WHERE id = 'i1'"_s), u"update_status");

    signedIn = false;
    EXPECT_FALSE(run(notifier().setStatus(u"i1"_s, u"paid"_s)));
    EXPECT_EQ(notifier().state().errorMessage, u"You must be logged in to update an invoice."_s);
    EXPECT_FALSE(notifier().state().isLoading);
}

// The amounts 300, 70, 30 and 40 all differ, so the sum tells which invoices were counted. Only
// the first qualifies: the others are pending, spelled "Paid", or issued on 19 March.
TEST_F(InvoiceAccess, TodayRevenueCountsOnlyExactlyPaidInvoicesIssuedToday)
{
    run(repository().createInvoice(
        invoice(u"paid"_s, { item(u"a"_s, 2, 150.0) }, test::at(20, 9), u"paid"_s), u"c1"_s));
    run(repository().createInvoice(invoice(u"pending"_s, { item(u"b"_s, 1, 70.0) }), u"c1"_s));
    run(repository().createInvoice(
        invoice(u"capital"_s, { item(u"c"_s, 1, 30.0) }, test::at(20, 9), u"Paid"_s), u"c1"_s));
    run(repository().createInvoice(
        invoice(u"yesterday"_s, { item(u"d"_s, 1, 40.0) }, test::at(19, 9), u"paid"_s, u"p2"_s), u"c1"_s));

    const auto revenue = settled(todayRevenueProvider);
    ASSERT_TRUE(revenue.hasValue());
    EXPECT_DOUBLE_EQ(revenue.value(), 300.0);

    const auto list = settled(invoicesProvider);
    // The list has no filter on status or day, so all four are there.
    ASSERT_EQ(list.value().size(), 4);
    EXPECT_EQ(list.value().back()->id, u"yesterday") << "newest issue first";
    EXPECT_EQ(list.value().back()->patientName, u"Unknown Patient");
    // The list carries invoices without their lines; those are fetched with getInvoiceItems.
    EXPECT_TRUE(list.value().front()->items.isEmpty());

    const auto ofPatient = settled(patientInvoicesProvider(u"p2"_s));
    ASSERT_EQ(ofPatient.value().size(), 1);
    EXPECT_EQ(ofPatient.value().front()->id, u"yesterday");

    signedIn = false;
    // The clinic was already read above, so changing the flag alone would leave the earlier value
    // in use. Invalidating makes the override run again and find no clinic.
    container.invalidate(currentClinicIdProvider);
    EXPECT_TRUE(settled(invoicesProvider).value().isEmpty());
    EXPECT_DOUBLE_EQ(settled(todayRevenueProvider).value(), 0.0);
}

} // namespace
} // namespace tovira
