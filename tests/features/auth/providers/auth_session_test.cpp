#include "features/auth/providers/auth_providers.h"
#include "features/security/providers/app_lock_providers.h"
#include "services/database/supabase_service.h"
#include "services/local_db/app_database.h"
#include "services/local_db/app_database_provider.h"
#include "services/security/database_encryption_service.h"
#include "support/standin_session.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

class AuthSessionTest : public ::testing::Test
{
protected:
    // A skip returns at once and leaves the container null. GoogleTest still calls TearDown()
    // then, where resetting a null pointer does nothing.
    void SetUp() override
    {
        if (!session.start())
            GTEST_SKIP() << "needs the backend stand-in (ctest fixture `backend`)";
        makeContainer();
    }

    void TearDown() override
    {
        // The container goes first, because its online check points into this fixture and its
        // bindings come from the session.
        container.reset();
        session.stop();
    }

    /// A new run of the program: a new backend client over the same secure store and files.
    void startRun()
    {
        // The old container is dropped before the session starts again, so no provider of the last
        // run lives on into the new one.
        container.reset();
        ASSERT_TRUE(session.start());
        makeContainer();
    }

    void makeContainer()
    {
        container = session.boundContainer();
        // The lambda captures the fixture and not the value, so a change of `online` counts from
        // the next check, without a new container.
        container->overrideWithValue<AuthRepository::OnlineCheck>(
            onlineCheckProvider, [this]() -> QCoro::Task<bool> { co_return online; });
    }

    std::shared_ptr<AuthNotifier> notifier() { return container->read(authProvider); }

    /// The current state holder once it is idle.
    std::shared_ptr<AuthNotifier> settled() { return test::StandinSession::settled(*container); }

    std::shared_ptr<AppDatabase> database() { return container->read(appDatabaseProvider); }

    test::Account adminAccount(const QString &clinic = u"Hill Clinic"_s)
    {
        return session.backend->createClinic(clinic);
    }

    // Waits for the login to finish but does not judge it: a test that depends on being signed in
    // asserts that itself.
    void signIn(const test::Account &account, bool rememberMe = true)
    {
        QCoro::waitFor(settled()->login(account.email, account.password, rememberMe));
    }

    /// The admin turns the member's profile off on the backend; answers the HTTP status.
    [[nodiscard]] int deactivate(const test::Account &member, const test::Account &admin)
    {
        // The filter limits the change to the member's own row, and the request is made as the
        // admin. Callers divide the status by 100, so both 200 and 204 count as success.
        return session.backend
            ->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + member.userId,
                QJsonObject { { u"is_active"_s, false } }, &admin)
            .status;
    }

    test::StandinSession session;
    // Declared after the session, so it is also destroyed before it if TearDown() has not already
    // done so.
    std::unique_ptr<ProviderContainer> container;
    bool online = true;
};

TEST_F(AuthSessionTest, SignUpCreatingAClinicMakesAnAdminAndCachesProfileAndClinic)
{
    const QString email = test::StandinClient::uniqueEmail();
    // The spaces around the address must not reach the account: the profile is compared with the
    // bare email below. A clinic name with no invite code takes the path that creates a clinic.
    QCoro::waitFor(settled()->signUp(
        u"  "_s + email + u" "_s, u"secret-pass"_s, u"Dr. Amna"_s, u"Amna Clinic"_s, std::nullopt, u""_s));
    const AuthState state = notifier()->state();
    ASSERT_TRUE(state.profile) << state.errorText().toStdString();
    EXPECT_EQ(state.profile->fields().role, UserRole::admin);
    EXPECT_EQ(state.profile->fields().email, email);
    EXPECT_FALSE(state.errorMessage);

    // Read from the database and not from the notifier, so this shows that sign-up wrote the cache
    // which an offline start relies on. The role is stored there as text, not as the enum.
    const auto cachedProfile = QCoro::waitFor(database()->getCachedProfile(state.profile->fields().id));
    ASSERT_TRUE(cachedProfile);
    EXPECT_EQ(cachedProfile->role, u"admin"_s);
    EXPECT_FALSE(cachedProfile->phone) << "an empty phone is not sent";
    const auto cachedClinic = QCoro::waitFor(database()->getCachedClinic(state.profile->fields().clinicId));
    ASSERT_TRUE(cachedClinic);
    EXPECT_EQ(cachedClinic->name, u"Amna Clinic"_s);
    EXPECT_EQ(container->read(currentClinicIdProvider), state.profile->fields().clinicId);
}

TEST_F(AuthSessionTest, JoiningWithAWrongCodeCreatesNoAccount)
{
    const QString email = test::StandinClient::uniqueEmail();
    // No clinic name and an invite code selects the joining path, so the code has to be refused
    // before an account exists.
    QCoro::waitFor(
        settled()->signUp(email, u"secret-pass"_s, u"Sana"_s, std::nullopt, u"NOPE0000"_s, std::nullopt));
    EXPECT_FALSE(notifier()->signedIn());
    EXPECT_EQ(notifier()->error(), u"That invite code is invalid. Check it with your clinic admin."_s);

    // Signing in with the same email and password tells the two outcomes apart: had sign-up left
    // an account behind, this would not end in the wrong-password message.
    QCoro::waitFor(notifier()->login(email, u"secret-pass"_s, true));
    EXPECT_EQ(notifier()->error(), u"Incorrect email or password."_s) << "no account was made";
}

TEST_F(AuthSessionTest, JoiningWithTheCodeMakesAReceptionistOfThatClinic)
{
    const test::Account admin = adminAccount();
    const QString code = session.backend->inviteCode(admin);
    // The code comes from the admin's clinic, so the new profile must carry that clinic's id, and
    // the lower role although nobody chose one.
    QCoro::waitFor(settled()->signUp(
        test::StandinClient::uniqueEmail(), u"secret-pass"_s, u"Sana"_s, std::nullopt, code, std::nullopt));
    ASSERT_TRUE(notifier()->signedIn()) << notifier()->error().toStdString();
    EXPECT_EQ(notifier()->state().profile->fields().role, UserRole::receptionist);
    EXPECT_EQ(notifier()->state().profile->fields().clinicId, admin.clinicId);
}

TEST_F(AuthSessionTest, WrongPasswordShowsTheFixedMessageAndStaysSignedOut)
{
    const test::Account admin = adminAccount();
    QCoro::waitFor(settled()->login(admin.email, u"wrong-pass"_s, true));
    EXPECT_FALSE(notifier()->signedIn());
    // A failed login must also clear the busy state, or the holder would look as if it were still
    // working.
    EXPECT_FALSE(notifier()->busy());
    EXPECT_EQ(notifier()->error(), u"Incorrect email or password."_s);
    EXPECT_EQ(container->read(currentClinicIdProvider), std::nullopt);
}

TEST_F(AuthSessionTest, SignInTrimsTheEmailAndFollowsTheThemeAndClinic)
{
    const test::Account admin = adminAccount();
    // Tabs count as surrounding space too. The password is passed as it is.
    QCoro::waitFor(settled()->login(u" \t"_s + admin.email + u"  "_s, admin.password, true));
    ASSERT_TRUE(notifier()->signedIn()) << notifier()->error().toStdString();
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::light);

    // Forgets the sign-in traffic, so that the count below covers the profile update alone.
    session.requests.clear();
    // Only the field that is set may be sent. The body is compared byte for byte, so a second
    // field, even a null one, would fail the test.
    EXPECT_TRUE(QCoro::waitFor(notifier()->updateProfile({ .darkMode = true })));
    // Fatal on a mismatch, since front() below needs a non-empty list. One request also means that
    // the profile is not read again after the update.
    ASSERT_EQ(session.requests.count(), 1);
    EXPECT_EQ(session.requests.bodies().front(), R"({"dark_mode":true})"_ba);
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::dark);
    EXPECT_EQ(container->read(currentClinicIdProvider), admin.clinicId);
}

TEST_F(AuthSessionTest, DeactivatedProfileEndsSignedOutWithItsMessage)
{
    const test::Account admin = adminAccount();
    const test::Account member = session.backend->joinClinic(session.backend->inviteCode(admin));
    // Turned off before the member's first login, so the password is right and only the profile
    // stands in the way.
    ASSERT_EQ(deactivate(member, admin) / 100, 2);

    QCoro::waitFor(settled()->login(member.email, member.password, true));
    EXPECT_FALSE(notifier()->signedIn());
    EXPECT_EQ(notifier()->error(), u"Your account has been deactivated. Contact admin."_s);
    EXPECT_FALSE(session.requests.hasCurrentUser()) << "the backend session was ended";
}

TEST_F(AuthSessionTest, RestoreOnlineWithADeactivatedProfileSignsOut)
{
    const test::Account admin = adminAccount();
    const test::Account member = session.backend->joinClinic(session.backend->inviteCode(admin));
    // Signing in while still active leaves both a stored session and a cached profile. The
    // deactivation that follows is known to the backend alone, so the restore has to ask it.
    signIn(member);
    ASSERT_TRUE(notifier()->signedIn());
    ASSERT_EQ(deactivate(member, admin) / 100, 2);

    startRun();
    EXPECT_FALSE(settled()->signedIn()) << "the cached profile is not used for a deactivated account";
}

TEST_F(AuthSessionTest, RestoreOfflineUsesTheCachedProfileWithoutARequest)
{
    const test::Account admin = adminAccount();
    signIn(admin);
    // Kept as a plain string, because the notifier it came from goes away with the next run.
    const QString userId = notifier()->state().profile->fields().id;

    // Set before the new run, so the restore already finds itself offline when it first checks.
    online = false;
    startRun();
    const auto holder = settled();
    ASSERT_TRUE(holder->signedIn());
    EXPECT_EQ(holder->state().profile->fields().id, userId);
    // The sign-in above did send requests, so zero here covers the new run only: the restore made
    // none.
    EXPECT_EQ(session.requests.count(), 0);
}

TEST_F(AuthSessionTest, RestoreOfflineWithoutACachedProfileIsSignedOut)
{
    const test::Account admin = adminAccount();
    signIn(admin);
    QFile::remove(session.documents->filePath(AppDatabase::fileName)); // a remembered session, no cache
    // Drops the provider's database object, which was opened over the file just removed, so
    // nothing goes on using it.
    container->invalidate(appDatabaseProvider);

    online = false;
    startRun();
    EXPECT_FALSE(settled()->signedIn());
}

TEST_F(AuthSessionTest, RememberMeOffMeansTheNextRunStartsSignedOut)
{
    const test::Account admin = adminAccount();
    // The session is good for this run, as the next line asserts, but must not be found by the run
    // after it.
    signIn(admin, false);
    ASSERT_TRUE(notifier()->signedIn());
    startRun();
    EXPECT_FALSE(settled()->signedIn());
}

TEST_F(AuthSessionTest, RestoreWithABackendThatNeverAnswersFallsBackAfterTheDeadline)
{
    const test::Account admin = adminAccount();
    signIn(admin);
    startRun();
    // The deadline and the fault are both in place before settled() asks for the holder. `online`
    // stays true, so the restore does try the backend, and it is the hanging profile read, cut off
    // after 1.5 seconds, that sends it to the cached profile.
    test::StandinSession::shortDeadline(*container, std::chrono::milliseconds(1500));
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"kind"_s, u"hang"_s } });
    const auto holder = settled();
    ASSERT_TRUE(holder->signedIn());
    EXPECT_EQ(holder->state().profile->fields().email, admin.email);
}

TEST_F(AuthSessionTest, SignUpWaitsForAProfileRowThatComesLate)
{
    // The first two reads find no row: the third succeeds after waits of 1 and 2 steps.
    container->overrideFactory(authRepositoryProvider, [this](Ref &ref) {
        // Overridden before the first settled(), so the notifier is built with this repository.
        // The 100 ms step keeps the waits short, while the database and the online check still
        // come from the container.
        SupabaseClient &client = session.client();
        return std::make_shared<AuthRepository>(
            AuthService(client, { .retryStep = std::chrono::milliseconds(100) }),
            AuthRepository::remoteClinicReader(client), ref.watch(appDatabaseProvider),
            ref.watch(onlineCheckProvider));
    });
    // The answer PostgREST gives when a single row was asked for and none was found. Sign-up has
    // to take it as "not there yet" and read again.
    const QJsonObject noRow { { u"code"_s, u"PGRST116"_s },
        { u"message"_s, u"JSON object requested, multiple (or no) rows returned"_s } };
    // Limited to GET, so that only reads of the profile miss. After two uses the fault is spent
    // and the third read reaches the real row.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"method"_s, u"GET"_s }, { u"status"_s, 406 },
        { u"body"_s, noRow }, { u"times"_s, 2 } });
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(settled()->signUp(test::StandinClient::uniqueEmail(), u"secret-pass"_s, u"Late"_s,
        u"Late Clinic"_s, std::nullopt, std::nullopt));
    EXPECT_TRUE(notifier()->signedIn()) << notifier()->error().toStdString();
    // Waits of 100 and 200 ms make 300 ms. The bound is 300 * 95 / 100 = 285 ms, which leaves 5%
    // for timers that fire a little early.
    EXPECT_GE(timer.elapsed(), 300 * 95 / 100);

    // Five misses give up with their own message.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"method"_s, u"GET"_s }, { u"status"_s, 406 },
        { u"body"_s, noRow }, { u"times"_s, 5 } });
    // Runs on the notifier that the first half left signed in, so the failed sign-up must also
    // leave no earlier profile in place.
    QCoro::waitFor(notifier()->signUp(test::StandinClient::uniqueEmail(), u"secret-pass"_s, u"Slow"_s,
        u"Slow Clinic"_s, std::nullopt, std::nullopt));
    EXPECT_FALSE(notifier()->signedIn());
    EXPECT_EQ(notifier()->error(),
        u"Sign up succeeded but profile setup is taking longer than expected. Please try logging in."_s);
}

TEST_F(AuthSessionTest, ProfileEditsNeedASessionAndFailuresOnlySetTheError)
{
    // Nobody is signed in yet, so the edit has to be turned down locally, without a request.
    EXPECT_FALSE(QCoro::waitFor(settled()->updateProfile({ .fullName = u"X"_s })));
    EXPECT_EQ(session.requests.count(), 0);

    const test::Account admin = adminAccount();
    signIn(admin);
    // A copy taken before the failure, to compare with the state after it.
    const UserProfile before = *notifier()->state().profile;
    // The password change goes to this path. A 500 has no message of its own and ends in the
    // general one, with the profile left in the state.
    session.addFault({ { u"path"_s, u"/auth/v1/user"_s }, { u"status"_s, 500 } });
    EXPECT_FALSE(QCoro::waitFor(notifier()->changePassword(u"new-secret"_s)));
    EXPECT_EQ(notifier()->error(), u"Something went wrong. Please try again."_s);
    ASSERT_TRUE(notifier()->signedIn());
    EXPECT_EQ(notifier()->state().profile->fields().id, before->id);
}

TEST_F(AuthSessionTest, SignOutIsRefusedWhilePendingUnlessDiscardedThenWipesEverything)
{
    const test::Account admin = adminAccount();
    signIn(admin);
    // Holding the old database keeps its address in use, so the comparison with the new one
    // further down cannot match by chance. The old holder is kept for the same reason.
    const auto db = database();
    const DateTime now = Clock::system().now();
    for (const QString &id : { u"d1"_s, u"d2"_s, u"d3"_s }) {
        auto row = DoctorsTableCompanion::insert({ .id = id,
            .clinicId = admin.clinicId,
            .fullName = u"Dr. "_s + id,
            .createdAt = now,
            .updatedAt = now });
        // Marks the row as a local insert not yet sent, which is what makes the plain logout()
        // below refuse.
        row.localOp = u"insert"_s;
        QCoro::waitFor(db->upsertRow(db->doctorsTable(), row));
    }
    const auto oldHolder = notifier();
    EXPECT_FALSE(QCoro::waitFor(oldHolder->logout()));
    EXPECT_TRUE(oldHolder->signedIn());

    // Stands for uploads waiting on the disk, which a discarding sign-out must remove along with
    // the database.
    QDir(session.documents->path()).mkpath(u"lab_report_uploads/r1"_s);
    const QStringList keysBefore = session.store->entries().keys();
    // Passing true discards the three pending rows, so the same holder that has just refused now
    // signs out.
    EXPECT_TRUE(QCoro::waitFor(oldHolder->logout(true)));

    EXPECT_FALSE(QFile::exists(session.documents->filePath(AppDatabase::fileName)));
    EXPECT_FALSE(QDir(session.documents->filePath(u"lab_report_uploads"_s)).exists());
    // The database key goes with its file, so that no block of it left on the disk opens;
    // the PIN records stay.
    EXPECT_FALSE(session.store->entries().contains(DatabaseEncryptionService::keyEntry));
    for (const QString &key : keysBefore) {
        // Session entries and the database key are left out of this check; whatever else was in
        // the store before must still be there.
        if (!key.contains(u"session"_s) && key != DatabaseEncryptionService::keyEntry) {
            EXPECT_TRUE(session.store->entries().contains(key)) << "kept: " << key.toStdString();
        }
    }

    const auto newHolder = settled();
    EXPECT_NE(newHolder, oldHolder);
    EXPECT_FALSE(newHolder->signedIn());
    EXPECT_NE(database(), db);
    EXPECT_TRUE(QCoro::waitFor(database()->select(database()->doctorsTable()).get()).isEmpty())
        << "the new database is empty";
    EXPECT_EQ(container->read(currentClinicIdProvider), std::nullopt);
}

TEST_F(AuthSessionTest, PinLockClosesOnlyForANewUserNotForASavedProfile)
{
    const test::Account admin = adminAccount();
    // Written before the sign-in, so the lock finds a PIN record as soon as this user appears.
    session.store->setEntry(AppLockService::keyFor(admin.userId),
        AppLockService::makeRecord(AppLockService::newSalt(), u"864200"_s));
    const auto lock = container->read(appLockProvider);
    // Reads the user, enabled and locked values together, so each check below covers all three.
    // With nobody signed in they are an empty id, false and false.
    const auto lockState = [&] { return std::tuple(lock->userId(), lock->enabled(), lock->locked()); };
    EXPECT_EQ(lockState(), std::tuple(QString(), false, false));

    signIn(admin);
    // A user who newly signs in and has a PIN starts locked, without any further call.
    EXPECT_EQ(lockState(), std::tuple(admin.userId, true, true));
    EXPECT_TRUE(QCoro::waitFor(lock->unlock(u"864200"_s)));
    EXPECT_FALSE(lock->locked());

    // A saved profile or a failed save leaves the lock open: the same user is signed in.
    ASSERT_TRUE(QCoro::waitFor(notifier()->updateProfile({ .fullName = u"Dr. Renamed"_s })));
    // The save changed the profile in the state but not the user id, so the lock must not close
    // again.
    EXPECT_EQ(lockState(), std::tuple(admin.userId, true, false));
    session.addFault({ { u"path"_s, u"/auth/v1/user"_s }, { u"status"_s, 500 } });
    ASSERT_FALSE(QCoro::waitFor(notifier()->changePassword(u"new-secret"_s)));
    ASSERT_FALSE(notifier()->error().isEmpty());
    EXPECT_EQ(lockState(), std::tuple(admin.userId, true, false));

    ASSERT_TRUE(QCoro::waitFor(notifier()->logout(true)));
    // Waits until the new session holder is idle before the lock is compared with it.
    settled();
    EXPECT_EQ(container->read(appLockProvider), lock) << "the lock does not depend on the database";
    EXPECT_EQ(lockState(), std::tuple(QString(), false, false)) << "it follows the new session holder";
}

} // namespace
} // namespace tovira
