/*
 * Checks that billing data bound to the interface follows changes in the invoice store: a list
 * model gains a row when an invoice is created, and a revenue figure moves when one is paid. Each
 * test binds first, waits for loading to end, changes the data and then waits for the bound object
 * to catch up.
 */
#include "repositories/clinic_operations_fixture.h"
#include "support/bound_list_model.h"

#include "features/billing/providers/invoice_list_model.h"
#include "features/billing/providers/invoice_providers.h"
#include "platform/providers/provider_value.h"

#include <QSignalSpy>
#include <QTest>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

using InvoiceListModelTest = test::ClinicOperationsTest;

// One line with a quantity of 1 makes the invoice's total equal to the price. No status is given,
// and the first test expects "pending" from that.
Invoice invoiceOf(const QString &id, double price)
{
    return Invoice({ .id = id,
        .patientId = u"p1"_s,
        .createdAt = test::at(20, 9),
        .updatedAt = test::at(20, 9),
        .items = { InvoiceItem({ .id = id + u"-line"_s,
            .itemName = u"Consultation"_s,
            .quantity = 1,
            .unitPrice = price,
            .createdAt = test::at(20, 9) }) } });
}

TEST_F(InvoiceListModelTest, ListFollowsNewInvoices)
{
    test::BoundListModel<InvoiceListModel> model(container, invoicesProvider);
    // The first load must be over before the invoice is created; otherwise the row could come from
    // that load and not from following the change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 20000));

    run(container.read(invoiceRepositoryProvider)->createInvoice(invoiceOf(u"i1"_s, 250.0), u"c1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 1; }, 20000));
    const QModelIndex first = model.index(0);
    EXPECT_DOUBLE_EQ(model.data(first, InvoiceListModel::TotalAmountRole).toDouble(), 250.0);
    // A newly created invoice has no number yet, so the role gives an empty text.
    EXPECT_EQ(model.data(first, InvoiceListModel::InvoiceNumberRole).toString(), QString());
    EXPECT_EQ(model.data(first, InvoiceListModel::StatusRole).toString(), u"pending"_s);
}

TEST_F(InvoiceListModelTest, FigureFollowsAStatusChange)
{
    run(container.read(invoiceRepositoryProvider)->createInvoice(invoiceOf(u"i1"_s, 250.0), u"c1"_s));
    ProviderValue revenue;
    bindValue(container, todayRevenueProvider, &revenue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !revenue.loading(); }, 20000));
    // The invoice of 250 exists already, but pending money is not revenue.
    EXPECT_DOUBLE_EQ(revenue.value().toDouble(), 0.0);

    // Attached after the first value has arrived, so it counts only what the status change causes.
    QSignalSpy changes(&revenue, &ProviderValue::valueChanged);
    ASSERT_TRUE(run(container.read(invoiceActionProvider)->setStatus(u"i1"_s, u"paid"_s)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return revenue.value().toDouble() == 250.0; }, 20000));
    // The figure goes from 0 to 250 in one step; a passing intermediate value would make a second
    // signal.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(revenue.errorMessage().isEmpty());
}

} // namespace
} // namespace tovira
