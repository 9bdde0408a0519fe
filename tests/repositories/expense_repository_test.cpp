/*
 * Checks who may set an expense's recorder: a local create drops it, and a local edit leaves the
 * stored one alone. The row is changed by SQL in between to play the part of a finished push. The
 * list order and the refusal of signed-out writes are checked as well.
 */
#include "clinic_operations_fixture.h"

#include "features/expenses/providers/expense_providers.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

Expense expense(const QString &id, double amount, int day, std::optional<QString> recordedBy = std::nullopt)
{
    return Expense({ .id = id,
        .category = u"Rent"_s,
        .amount = amount,
        .expenseDate = test::at(day),
        .recordedBy = std::move(recordedBy),
        .createdAt = test::at(day),
        .updatedAt = test::at(day) });
}

class ExpenseAccess : public test::ClinicOperationsTest
{
protected:
    ExpenseNotifier &notifier() { return *container.read(expenseFormProvider); }
};

TEST_F(ExpenseAccess, RecorderIsNeverWrittenLocally)
{
    // The caller names "someone", yet the column must end up NULL. The query needs coalesce, since
    // joining NULL to a text gives NULL in SQL.
    ASSERT_TRUE(run(notifier().createExpense(expense(u"e1"_s, 5000.0, 3, u"someone"_s))));
    EXPECT_EQ(text(u"SELECT coalesce(recorded_by, 'none') || '/' || local_op FROM expenses_table"_s),
        u"none/insert");

    // The written-back row of a push names the recorder; an edit keeps it.
    execute(u"UPDATE expenses_table SET recorded_by = 'u9', local_op = 'none' WHERE id = 'e1'"_s);
    // This expense carries no recorder, so "u9" survives only if the edit skips that column.
    ASSERT_TRUE(run(notifier().updateExpense(expense(u"e1"_s, 5500.0, 3))));
    EXPECT_EQ(text(u"SELECT recorded_by || '/' || amount || '/' || local_op FROM expenses_table"_s),
        u"u9/5500.0/update");

    // Dated 9 March against 3 March for e1, though the order of creation would not tell the two
    // sort rules apart from newest created first.
    ASSERT_TRUE(run(notifier().createExpense(expense(u"e2"_s, 200.0, 9))));
    const auto list = settled(allExpensesProvider);
    ASSERT_EQ(list.value().size(), 2);
    EXPECT_EQ(list.value().front()->id, u"e2") << "newest expense date first";
    EXPECT_EQ(list.value().back()->recordedBy, u"u9"_s);
}

TEST_F(ExpenseAccess, SignedOutListIsEmptyAndWritesRefused)
{
    signedIn = false;
    EXPECT_TRUE(settled(allExpensesProvider).value().isEmpty());
    EXPECT_FALSE(run(notifier().createExpense(expense(u"e1"_s, 1.0, 3))));
    EXPECT_EQ(notifier().state().errorMessage, u"You must be logged in to manage expenses."_s);
}

} // namespace
} // namespace tovira
