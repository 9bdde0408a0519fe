#include "features/expenses/providers/expense_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

namespace tovira {

const Provider<std::shared_ptr<ExpenseRepository>> expenseRepositoryProvider { "expenseRepository",
    [](Ref &ref) { return std::make_shared<ExpenseRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<ExpenseNotifier>> expenseFormProvider { "expenseForm",
    [](Ref &ref) {
        return makeStateHolder<ExpenseNotifier>(
            ref.watch(expenseRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Expense>>> allExpensesProvider { "allExpenses",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<QList<Expense>>::data({});
        return followLiveQuery(ref, ref.watch(expenseRepositoryProvider)->watchExpenses(*clinicId));
    },
    Lifetime::AutoDispose };

} // namespace tovira
