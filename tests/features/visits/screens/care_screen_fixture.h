#pragma once

#include "repositories/data_access_fixture.h"

#include "core/theme/dialog_host.h"
#include "core/theme/quick_fixture.h"
#include "core/theme/snack_bar_queue.h"
#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/app_database_provider.h"
#include "platform/providers/backend_client_provider.h"
#include "routes/app_router.h"

#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <optional>

namespace tovira::test {

inline UserProfile careUser(const QString &clinicId = QStringLiteral("clinic-a"))
{
    return UserProfile({ .id = QStringLiteral("user-1"),
        .fullName = QStringLiteral("Sana Malik"),
        .email = QStringLiteral("sana@example.com"),
        .role = UserRole::admin,
        .clinicId = clinicId });
}

/// A patient care page loaded offscreen over a real encrypted database, a signed-in admin and a
/// real router; the QML warnings of the load are collected.
class CareScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Clock::setForTesting([] { return at(20, 12); });
        container.overrideWithValue(secureStoreProvider, std::shared_ptr<SecureStore>(store));
        container.overrideWithValue(documentsFolderProvider,
            std::shared_ptr<DocumentsFolder>(std::make_shared<FixedDocumentsFolder>(dir.path())));
        container.overrideWithValue(backendClientProvider, static_cast<SupabaseClient *>(nullptr));
        signIn(careUser());
        fixture.emplace();
        AppServices::instance()->setContainer(&container);
        warnings().clear();
        previousHandler = qInstallMessageHandler(&CareScreenTest::collect);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        fixture.reset();
        router.reset();
        if (container.exists(appDatabaseProvider))
            run(container.read(appDatabaseProvider)->close());
        Clock::reset();
    }
    void signIn(std::optional<UserProfile> profile)
    {
        container.overrideWithValue(
            currentClinicIdProvider, profile ? std::optional<QString>(profile->clinicId()) : std::nullopt);
        container.overrideWithValue(signedInProfileProvider, SignedInProfile([profile] { return profile; }));
    }
    /// A router standing on `below`, with `location` pushed over it.
    void route(const QString &below, const QString &location)
    {
        router.emplace(careUser(), below);
        router->push(location);
        AppServices::instance()->setRouter(&*router);
    }
    /// Loads `qml` (one screen element) filling the window; fails on any QML warning.
    QObject *load(const QString &qml)
    {
        if (!fixture->load(qml + QStringLiteral(" { objectName: \"screenUnderTest\"; anchors.fill: parent }"),
                1280, 1800))
            return nullptr;
        fixture->settle();
        return fixture->find<QObject>("screenUnderTest");
    }
    [[nodiscard]] QString shown(const char *name) const
    {
        auto *item = fixture->findItem(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    [[nodiscard]] bool visible(const char *name) const
    {
        auto *item = fixture->findItem(name);
        return item && item->isVisible();
    }
    Patient storedPatient(const QString &id = QStringLiteral("p1"))
    {
        auto repository = container.read(patientRepositoryProvider);
        return run(repository->registerPatient(
            patient(id, QStringLiteral("0300") + id), careUser().clinicId(), careUser().id()));
    }
    /// The first column of the first row of a query on the local database, as text.
    QString text(const QString &sql)
    {
        SqlConnection *connection = run(container.read(appDatabaseProvider)->openedConnection());
        const auto rows = connection->select(sql);
        if (rows.empty() || isNull(rows.front().at(0)))
            return {};
        const SqlValue &value = rows.front().at(0);
        return std::holds_alternative<QString>(value) ? std::get<QString>(value)
                                                      : QString::number(std::get<qint64>(value));
    }
    template<class P>
    auto valueOf(const P &provider)
    {
        auto subscription = container.listen(provider, [](const auto &) {});
        return run(container.future(provider));
    }
    /// The open shared dialog's request, once one is open.
    [[nodiscard]] QVariantMap openDialog() const
    {
        DialogHost *dialogs = AppServices::instance()->dialogs();
        (void)QTest::qWaitFor([&] { return !dialogs->current().isEmpty(); }, 2000);
        return dialogs->current();
    }
    /// The snack bar messages shown and waiting, in order.
    [[nodiscard]] QString snack() const { return AppServices::instance()->snackBar()->message(); }

    static QStringList &warnings()
    {
        static QStringList list;
        return list;
    }
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type >= QtWarningMsg)
            warnings().append(message);
    }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    ProviderContainer container;
    std::optional<AppRouter> router;
    std::optional<QuickFixture> fixture;
    QtMessageHandler previousHandler = nullptr;
};

} // namespace tovira::test
