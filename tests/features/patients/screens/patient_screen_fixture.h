#pragma once

#include "repositories/data_access_fixture.h"

#include "core/theme/dialog_host.h"
#include "core/theme/quick_fixture.h"
#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/app_database_provider.h"
#include "platform/providers/backend_client_provider.h"
#include "routes/app_router.h"
#include "support/test_support.h"

#include <QQuickItem>
#include <QTest>

#include <optional>

namespace tovira::test {

inline UserProfile receptionist()
{
    return UserProfile({ .id = QStringLiteral("user-1"),
        .fullName = QStringLiteral("Sana Malik"),
        .email = QStringLiteral("sana@example.com"),
        .role = UserRole::receptionist,
        .clinicId = QStringLiteral("clinic-a") });
}

/// The patient pages over a real encrypted database in a temporary documents folder, a signed-in
/// receptionist and a real router; QML is loaded offscreen with its warnings collected.
class PatientScreenTest : public ::testing::Test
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
        signIn(receptionist());
        fixture.emplace();
        AppServices::instance()->setContainer(&container);
        routeTo(QStringLiteral("/dashboard"));
    }
    void TearDown() override
    {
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
    /// A router standing on `bottom`, with `pushed` on top of it when given.
    void routeTo(const QString &bottom, const QString &pushed = QString())
    {
        AppServices::instance()->setRouter(nullptr);
        router.emplace(receptionist(), bottom);
        if (!pushed.isEmpty())
            router->push(pushed);
        AppServices::instance()->setRouter(&*router);
    }
    /// Loads one screen element filling the window and expects no QML warning.
    QObject *load(const QString &element, const QString &properties = QString())
    {
        MessageCollector messages;
        if (!fixture->load(element
                    + QStringLiteral(" { objectName: \"screenUnderTest\"; anchors.fill: parent; ")
                    + properties + QStringLiteral(" }\nDialogLayer {}"),
                1280, 1800))
            return nullptr;
        fixture->settle();
        EXPECT_EQ(messages.messages(), QStringList());
        return fixture->find<QObject>("screenUnderTest");
    }
    [[nodiscard]] QQuickItem *item(const char *name) const { return fixture->findItem(name); }
    [[nodiscard]] QString shown(const char *name) const
    {
        auto *found = item(name);
        return found && found->isVisible() ? found->property("text").toString() : QString();
    }
    Patient stored(const QString &id, const QString &mobile, const QString &name, int day = 1)
    {
        return run(container.read(patientRepositoryProvider)
                       ->registerPatient(patient(id, mobile, std::nullopt, name, day),
                           receptionist().clinicId(), receptionist().id()));
    }
    [[nodiscard]] std::optional<Patient> storedById(const QString &id)
    {
        return run(container.read(patientRepositoryProvider)->getPatientById(id, receptionist().clinicId()));
    }
    /// Answers the open date picker with a day.
    static void pickDay(QDate day)
    {
        DialogHost *dialogs = AppServices::instance()->dialogs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->datePicker() != nullptr; }, 2000));
        dialogs->datePicker()->select(day.year(), day.month() - 1, day.day());
        dialogs->accept(dialogs->current().value(QStringLiteral("id")).toInt());
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    ProviderContainer container;
    std::optional<QuickFixture> fixture;
    std::optional<AppRouter> router;
};

} // namespace tovira::test
