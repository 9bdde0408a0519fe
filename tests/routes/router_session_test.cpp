#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "routes/app_router.h"
#include "routes/patient_by_id_loader.h"
#include "routes/router_provider.h"
#include "services/local_db/app_database_provider.h"
#include "support/standin_session.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <map>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

class RouterSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once, so container stays null and there is no subscription;
        // GoogleTest still runs TearDown after that.
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        container = session.boundContainer();
        subscription = container->listen(
            routerProvider, [this](const std::shared_ptr<AppRouter> &router) { routers.push_back(router); });
    }

    void TearDown() override
    {
        // The order matters: the subscription closes first because its callback writes to routers,
        // and the container goes before the session it is bound to.
        subscription.close();
        routers.clear();
        container.reset();
        session.stop();
    }

    std::shared_ptr<AuthNotifier> settled() { return test::StandinSession::settled(*container); }

    /// Locations of the routers made since the given count.
    QStringList locationsSince(size_t from) const
    {
        QStringList result;
        for (size_t i = from; i < routers.size(); ++i)
            result.append(routers.at(i)->location());
        return result;
    }

    // Members are destroyed in reverse order of declaration, so the session also outlives the
    // container and the subscription there.
    test::StandinSession session;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription subscription;
    std::vector<std::shared_ptr<AppRouter>> routers;
};

TEST_F(RouterSessionTest, OnlyANewUserOrRoleMakesANewRouterOnTheAllowedPage)
{
    EXPECT_EQ(container->read(routerProvider)->location(), u"/login"_s) << "cold start, no session";
    const test::Account admin = session.backend->createClinic();

    // Remembers how many routers exist before the failed login; an unchanged count afterwards
    // shows that none was built in between, not even for a moment.
    size_t mark = routers.size();
    const auto atLogin = container->read(routerProvider);
    // Moves off the start page, so that a rebuilt router, which would be back on /login, could not
    // pass for the old one.
    atLogin->go(u"/signup"_s);
    QCoro::waitFor(settled()->login(admin.email, u"wrong-password"_s, true));
    EXPECT_FALSE(container->read(authProvider)->error().isEmpty());
    EXPECT_EQ(routers.size(), mark) << "busy, then the error: the same router";
    EXPECT_EQ(atLogin->location(), u"/signup"_s) << "and the same page";

    // The user changes from nobody to the admin, and that is what calls for a new router.
    QCoro::waitFor(settled()->login(admin.email, admin.password, true));
    ASSERT_TRUE(container->read(authProvider)->signedIn())
        << container->read(authProvider)->error().toStdString();
    const auto signedIn = container->read(routerProvider);
    EXPECT_NE(signedIn, atLogin);
    EXPECT_EQ(signedIn->location(), u"/dashboard"_s);
    EXPECT_EQ(signedIn->profile()->fields().id, admin.userId);

    // Builds a stack of two pages, so a lost stack would show in the depth as well as in the
    // location.
    signedIn->go(u"/settings"_s);
    signedIn->push(u"/notifications"_s);
    mark = routers.size();
    // Only a preference changes here, neither user nor role, so the same router stays and takes
    // over the new profile in place.
    ASSERT_TRUE(QCoro::waitFor(container->read(authProvider)->updateProfile({ .darkMode = true })));
    EXPECT_EQ(routers.size(), mark);
    EXPECT_EQ(container->read(routerProvider), signedIn);
    EXPECT_EQ(signedIn->depth(), 2) << "the page stack stays";
    EXPECT_EQ(signedIn->location(), u"/notifications"_s);
    EXPECT_TRUE(signedIn->profile()->fields().darkMode) << "the router holds the saved profile";

    ASSERT_TRUE(QCoro::waitFor(container->read(authProvider)->logout(true)));
    settled();
    EXPECT_EQ(container->read(routerProvider)->location(), u"/login"_s);
    EXPECT_FALSE(container->read(routerProvider)->profile());
}

TEST_F(RouterSessionTest, ARoleChangedOnTheServerMakesANewRouterThatJudgesByTheNewRole)
{
    const test::Account admin = session.backend->createClinic();
    const test::Account member = session.backend->joinClinic(session.backend->inviteCode(admin));
    // Writes the role straight to the backend as the admin, past the member's own session, so the
    // app learns of it only when it next receives the profile.
    const auto setRole = [&](const QString &role) {
        const auto answer = session.backend->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + member.userId,
            QJsonObject { { u"role"_s, role } }, &admin);
        // Integer division accepts the whole 2xx range: 200 and 204 both give 2. A failed
        // assertion leaves the lambda, not the test around it.
        ASSERT_EQ(answer.status / 100, 2) << "the admin sets the member's role";
    };
    setRole(u"receptionist"_s);
    QCoro::waitFor(settled()->login(member.email, member.password, true));
    ASSERT_TRUE(container->read(authProvider)->signedIn());
    const auto asReceptionist = container->read(routerProvider);
    asReceptionist->go(u"/billing"_s);
    // The baseline: billing is open to a receptionist, so the later refusal can only come from the
    // new role.
    ASSERT_EQ(asReceptionist->location(), u"/billing"_s);

    setRole(u"doctor"_s);
    // The saved profile comes back with the new role.
    ASSERT_TRUE(QCoro::waitFor(container->read(authProvider)->updateProfile({ .darkMode = true })));
    const auto asDoctor = container->read(routerProvider);
    EXPECT_NE(asDoctor, asReceptionist);
    EXPECT_EQ(asDoctor->profile()->fields().role, UserRole::doctor);
    // The new router starts afresh on /dashboard and does not carry over /billing from the old
    // one.
    EXPECT_EQ(asDoctor->location(), u"/dashboard"_s);
    asDoctor->go(u"/billing"_s);
    EXPECT_EQ(asDoctor->location(), u"/dashboard"_s) << "a doctor is refused billing";
}

/// Stands in for the patient lookup: each id's outcome is set by the test.
class PatientByIdLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.overrideFactory(patientByIdProvider, [this](Ref &ref, const QString &id) {
            // Keeps the Ref under its id so that finish can set the value later. If the factory
            // runs again for the same id, the newer Ref replaces the older one.
            refs.insert_or_assign(id, ref);
            return AsyncValue<Patient>::loading();
        });
    }

    // The provider must already have run for this id, which building a PatientByIdLoader brings
    // about; otherwise at() throws std::out_of_range.
    void finish(const QString &id, AsyncValue<Patient> value) { refs.at(id).set(std::move(value)); }

    ProviderContainer container;
    std::map<QString, Ref> refs;
};

TEST_F(PatientByIdLoaderTest, LoadingThenThePatient)
{
    PatientByIdLoader loader(container, u"p1"_s);
    EXPECT_EQ(loader.status(), PatientByIdLoader::Status::loading);
    EXPECT_TRUE(loader.failureText().isEmpty());

    // Connected after construction, so the count covers only the change from loading to loaded.
    QSignalSpy changed(&loader, &PatientByIdLoader::changed);
    Patient::Fields fields;
    fields.id = u"p1"_s;
    fields.fullName = u"Sara Khan"_s;
    finish(u"p1"_s, AsyncValue<Patient>::data(Patient(fields)));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(loader.status(), PatientByIdLoader::Status::loaded);
    ASSERT_TRUE(loader.patient());
    EXPECT_EQ(loader.patient()->fields().fullName, u"Sara Khan"_s);
    EXPECT_EQ(loader.patientValue().value<Patient>()->id, u"p1"_s);
}

TEST_F(PatientByIdLoaderTest, FailureShowsTheErrorTextAndBackFallsToTheDashboard)
{
    PatientByIdLoader loader(container, u"missing"_s);
    finish(u"missing"_s,
        AsyncValue<Patient>::failure(std::make_exception_ptr(std::runtime_error("Patient not found."))));
    EXPECT_EQ(loader.status(), PatientByIdLoader::Status::failed);
    EXPECT_FALSE(loader.patient());
    // The text is a fixed lead-in followed by the message of the exception.
    EXPECT_EQ(loader.failureText(), u"Could not load patient: Patient not found."_s);

    UserProfile::Fields fields;
    fields.role = UserRole::doctor;
    AppRouter router { UserProfile(fields) };
    // go leaves the patient page alone on the stack, so back has nothing to pop and falls to
    // /dashboard.
    router.go(u"/patients/missing"_s);
    PatientByIdLoader::back(&router);
    EXPECT_EQ(router.location(), u"/dashboard"_s);

    // Now /dashboard lies below, so the same call pops, and the depth goes from 2 back to 1.
    router.push(u"/patients/missing/history"_s);
    PatientByIdLoader::back(&router);
    EXPECT_EQ(router.location(), u"/dashboard"_s) << "popped back to the page below";
    EXPECT_EQ(router.depth(), 1);
}

} // namespace
} // namespace tovira
