#include "features/billing/providers/invoice_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/live_query_value.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

const Provider<std::shared_ptr<InvoiceRepository>> invoiceRepositoryProvider { "invoiceRepository",
    [](Ref &ref) { return std::make_shared<InvoiceRepository>(ref.watch(appDatabaseProvider)); } };

const Provider<std::shared_ptr<InvoiceNotifier>> invoiceActionProvider { "invoiceAction",
    [](Ref &ref) {
        return makeStateHolder<InvoiceNotifier>(
            ref.watch(invoiceRepositoryProvider), ref.watch(signedInProfileProvider));
    } };

const Provider<AsyncValue<QList<Invoice>>> invoicesProvider { "invoices",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<QList<Invoice>>::data({});
        return followLiveQuery(ref, ref.watch(invoiceRepositoryProvider)->watchInvoices(*clinicId));
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<double>> todayRevenueProvider { "todayRevenue",
    [](Ref &ref) {
        // Summed by the database over the day's paid invoices; live, as the invoice list is.
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<double>::data(0.0);
        return followLiveQuery(ref, ref.watch(invoiceRepositoryProvider)->watchTodayRevenue(*clinicId));
    },
    Lifetime::AutoDispose };

const ProviderFamily<AsyncValue<QList<Invoice>>, QString> patientInvoicesProvider { "patientInvoices",
    [](Ref &ref, const QString &patientId) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<QList<Invoice>>::data({});
        return followLiveQuery(
            ref, ref.watch(invoiceRepositoryProvider)->watchPatientInvoices(patientId, *clinicId));
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<QList<std::pair<QString, double>>>> invoiceTotalsProvider { "invoiceTotals",
    [](Ref &ref) {
        const std::optional<QString> clinicId = ref.watch(currentClinicIdProvider);
        if (!clinicId)
            return AsyncValue<QList<std::pair<QString, double>>>::data({});
        return followLiveQuery(ref, ref.watch(invoiceRepositoryProvider)->watchTotalsByStatus(*clinicId));
    },
    Lifetime::AutoDispose };

} // namespace tovira
