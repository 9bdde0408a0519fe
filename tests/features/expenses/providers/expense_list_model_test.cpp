/*
 * Checks that a list model bound to all expenses follows an insert and then an edit of the same
 * expense. It is bound before anything is stored, so both changes must reach it through the live
 * subscription, and each write is followed by a wait on the model.
 */
#include "repositories/clinic_operations_fixture.h"
#include "support/bound_list_model.h"

#include "features/expenses/providers/expense_list_model.h"
#include "features/expenses/providers/expense_providers.h"

#include <QTest>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

using ExpenseListModelTest = test::ClinicOperationsTest;

TEST_F(ExpenseListModelTest, FollowsAnEdit)
{
    test::BoundListModel<ExpenseListModel> model(container, allExpensesProvider);
    // With the empty first load over, the row seen later can only come from the insert.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 20000));

    Expense::Fields rent { .id = u"e1"_s,
        .category = u"Rent"_s,
        .amount = 5000.0,
        .expenseDate = test::at(3),
        .createdAt = test::at(3),
        .updatedAt = test::at(3) };
    auto repository = container.read(expenseRepositoryProvider);
    run(repository->createExpense(Expense(rent), u"c1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 1; }, 20000));
    EXPECT_EQ(model.data(model.index(0), ExpenseListModel::RecordedByRole).toString(), QString());

    rent.amount = 5500.0;
    run(repository->updateExpense(Expense(rent), u"c1"_s));
    // An edit leaves the count at 1, so the wait watches the amount itself.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return model.data(model.index(0), ExpenseListModel::AmountRole).toDouble() == 5500.0; },
        20000));
}

} // namespace
} // namespace tovira
