/*
 * Ties the billing queries to the current clinic: each list, page or sum hands followClinicQuery a
 * small function that calls one repository query with the clinic id, and publishes the answer as
 * an AsyncValue. Changes take another path, through the notifier, which is built on the same
 * repository and the signed-in profile. The repository and the notifier are declared without
 * AutoDispose, the live queries with it.
 */
#include "features/billing/providers/invoice_providers.h"

#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/clinic_query_value.h"
#include "services/local_db/app_database_provider.h"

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
        return followClinicQuery<QList<Invoice>>(
            ref, invoiceRepositoryProvider, [](const InvoiceRepository &repository, const QString &clinicId) {
                return repository.watchInvoices(clinicId);
            });
    },
    Lifetime::AutoDispose };

// The billing page binds its list model to this provider rather than to invoicesProvider.
const Provider<AsyncValue<ListPage<Invoice>>> invoicePagesProvider { "invoicePages",
    [](Ref &ref) {
        return followClinicQuery<ListPage<Invoice>>(
            ref, invoiceRepositoryProvider, [](const InvoiceRepository &repository, const QString &clinicId) {
                return repository.pageInvoices(clinicId);
            });
    },
    Lifetime::AutoDispose };

const Provider<AsyncValue<double>> todayRevenueProvider { "todayRevenue",
    [](Ref &ref) {
        // Summed by the database over the day's paid invoices; live, as the invoice list is.
        return followClinicQuery<double>(
            ref, invoiceRepositoryProvider, [](const InvoiceRepository &repository, const QString &clinicId) {
                return repository.watchTodayRevenue(clinicId);
            });
    },
    Lifetime::AutoDispose };

// The patient id is the family's argument, while the clinic id still comes from followClinicQuery,
// so the query is given both.
const ProviderFamily<AsyncValue<QList<Invoice>>, QString> patientInvoicesProvider { "patientInvoices",
    [](Ref &ref, const QString &patientId) {
        return followClinicQuery<QList<Invoice>>(ref, invoiceRepositoryProvider,
            [&](const InvoiceRepository &repository, const QString &clinicId) {
                return repository.watchPatientInvoices(patientId, clinicId);
            });
    },
    Lifetime::AutoDispose };

// A list of pairs, not a map: the billing page walks it to find a status and takes a status with
// no pair as 0.0.
const Provider<AsyncValue<QList<std::pair<QString, double>>>> invoiceTotalsProvider { "invoiceTotals",
    [](Ref &ref) {
        return followClinicQuery<QList<std::pair<QString, double>>>(
            ref, invoiceRepositoryProvider, [](const InvoiceRepository &repository, const QString &clinicId) {
                return repository.watchTotalsByStatus(clinicId);
            });
    },
    Lifetime::AutoDispose };

} // namespace tovira
