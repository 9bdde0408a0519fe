/*
 * Wires up the expenses feature: the database feeds the repository, which feeds both the notifier
 * that writes and the query that lists.
 */
#include "features/expenses/providers/expense_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

namespace tovira {

const Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider { "expenseRepository",
    [](Ref &ref) { return std::make_shared<ExpenseRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<ExpenseNotifier>> expenseFormProvider { "expenseForm",
    [](Ref &ref) {
        // Both inputs are watched, so the notifier is tied to the current repository and signed-in
        // profile.
        return makeStateHolder<ExpenseNotifier>(
            ref.watch(expenseRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Expense>>> allExpensesProvider { "allExpenses",
    [](Ref &ref) {
        return followClinicQuery<QList<Expense>>(
            ref, expenseRepositoryProvider, [](const ExpenseRepository &repository, const QString &clinicId) {
                // followClinicQuery supplies the clinic id, so this query never looks up the
                // profile itself.
                return repository.watchExpenses(clinicId);
            });
    },
    Lifetime::AutoDispose };

} // namespace tovira
