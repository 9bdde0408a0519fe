#include "settings_session.h"

#include "features/snack_messages.h"
#include "core/utils/clock.h"
#include "services/security/app_lock_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkProxy>
#include <QScopeGuard>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;

// Adds keyboard and clipboard input and a look into the secure store to the signed-in session. The
// input helpers need the page to be open and the dialog with the named field to be on screen.
class SettingsScreenTest : public test::SettingsSession
{
protected:
    /// Types into a field of the open dialog as a user would, key by key.
    void type(const char *field, const QString &text)
    {
        QQuickItem *input = fixture->findItem(field);
        ASSERT_NE(input, nullptr) << field;
        input->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(fixture->window(), c.toLatin1());
        fixture->settle();
    }
    // Hands over the whole text at once, so the field has to filter several characters in one
    // change, unlike with type(). It uses Qt's own clipboard, not the fake one that openAs() gives
    // to AppServices, and leaves the text there.
    void paste(const char *field, const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        QQuickItem *input = fixture->findItem(field);
        ASSERT_NE(input, nullptr) << field;
        input->forceActiveFocus();
        QTest::keySequence(fixture->window(), QKeySequence::Paste);
        fixture->settle();
    }
    // Reads the entry directly and not through AppLockService, so the key prefix must match the
    // one under which the service stores PINs. It tells whether an entry exists, not which PIN it
    // holds.
    [[nodiscard]] bool hasStoredPin(const QString &userId)
    {
        return QCoro::waitFor(session.store->read(u"tovira.app_lock_pin."_s + userId)).has_value();
    }
};

TEST_F(SettingsScreenTest, PinDialogKeepsSixDigitsChecksBothAndReportsEachChange)
{
    const test::Account admin = session.backend->createClinic(u"Pin Clinic"_s);
    SettingsView *view = openAs(admin);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(shown("appLockTileSubtitle"), u"Protect patient data with a 6-digit PIN"_s);
    EXPECT_FALSE(visible("disableAppLockButton"));

    fixture->click(fixture->findItem("appLockTile"));
    AppLockPinForm *form = view->pinDialog();
    // The field must be visible before type() can give it the focus and send keys to it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("pinFieldInput"); }, 20000));
    EXPECT_EQ(form->title(), u"Set app lock PIN"_s);
    type("pinFieldInput", u"12ab3456789"_s);
    EXPECT_EQ(form->pin(), u"123456"_s) << "letters refused, the first six digits kept";
    EXPECT_EQ(fixture->findItem("pinFieldInput")->property("text").toString(), u"123456"_s);
    // Dropping the x leaves 987654321, which is cut to 987654. Cutting to six characters before
    // filtering would leave only 98765.
    paste("pinConfirmFieldInput", u"98x7654321"_s);
    EXPECT_EQ(form->confirmation(), u"987654"_s);

    // The PIN is complete and only the confirmation is short, so the error must appear at the
    // confirmation alone.
    form->setConfirmation(u"12345"_s);
    fixture->click(fixture->findItem("pinDialogSave"));
    EXPECT_EQ(form->confirmationError(), u"Enter exactly 6 digits."_s);
    EXPECT_TRUE(form->pinError().isEmpty());

    // Both entries now have six digits, so the length checks pass and the comparison is reached.
    // Its error belongs to the form as a whole, not to one field.
    form->setConfirmation(u"654321"_s);
    form->save();
    EXPECT_EQ(form->errorText(), u"PINs do not match."_s);
    EXPECT_EQ(shown("pinDialogError"), u"PINs do not match."_s);
    EXPECT_FALSE(hasStoredPin(admin.userId)) << "nothing is stored";

    form->setConfirmation(u"123456"_s);
    form->save();
    EXPECT_EQ(nextSnack(), u"App lock enabled."_s);
    EXPECT_FALSE(form->shown());
    EXPECT_TRUE(form->pin().isEmpty() && form->confirmation().isEmpty())
        << "the typed PINs go with the dialog";
    EXPECT_TRUE(hasStoredPin(admin.userId));
    // The message can arrive before the view knows about the new PIN, so this is waited for before
    // the tile's text and button are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->pinEnabled(); }, 20000));
    EXPECT_EQ(shown("appLockTileSubtitle"), u"PIN required when the app reopens"_s);
    EXPECT_TRUE(visible("disableAppLockButton"));

    // The form object is the same at each opening, so the pointer taken earlier stays in use. The
    // title differs now because a PIN is already stored.
    view->openAppLock();
    EXPECT_EQ(form->title(), u"Change app lock PIN"_s);
    EXPECT_TRUE(form->pin().isEmpty()) << "a new opening starts empty";
    form->setPin(u"246802"_s);
    form->setConfirmation(u"246802"_s);
    form->save();
    EXPECT_EQ(nextSnack(), u"App lock PIN changed."_s);
    // A separate service over the same store shows that the new PIN was really written, and not
    // just accepted by the page.
    const AppLockService service(session.store, Clock::system());
    EXPECT_TRUE(QCoro::waitFor(service.verifyPin(admin.userId, u"246802"_s)));
    // The PIN dialog's closing transition ends before the button under it takes a click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible("pinFieldInput"); }, 20000));

    fixture->click(fixture->findItem("disableAppLockButton"));
    QVariantMap request = openDialog();
    expectRequest(
        request, u"Disable app lock?"_s, u"The app will no longer ask for a PIN after it is backgrounded."_s);
    // Created after the earlier messages and before the cancel, so that it counts over both
    // requests. A total of one then means that only the confirmed request reported anything.
    const test::SnackMessages messages;
    answer(request, false);
    EXPECT_TRUE(hasStoredPin(admin.userId)) << "cancel keeps the PIN";

    view->disableAppLock();
    answer(openDialog(), true);
    EXPECT_EQ(nextSnack(), u"App lock disabled."_s);
    EXPECT_EQ(messages.count(), 1) << "the cancelled request did nothing";
    EXPECT_FALSE(hasStoredPin(admin.userId));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->pinEnabled(); }, 20000));
}

TEST_F(SettingsScreenTest, PasswordIsCheckedThenChangedOnTheBackend)
{
    const test::Account admin = session.backend->createClinic(u"Password Clinic"_s);
    SettingsView *view = openAs(admin);
    ASSERT_NE(view, nullptr);
    fixture->click(fixture->findItem("securityTile"));
    ChangePasswordForm *form = view->passwordDialog();
    ASSERT_TRUE(form->shown());

    // Each row holds an input pair and the three texts expected for it, where an empty text means
    // no error in that place. In the second row the entries also differ, but only the length error
    // is expected: the comparison comes after the field checks have passed.
    const struct
    {
        QString password, confirmation, passwordError, confirmationError, errorText;
    } refused[] = {
        { {}, {}, u"Password is required"_s, u"Password is required"_s, {} },
        { u"12345"_s, u"123456"_s, u"Password must be at least 6 characters"_s, {}, {} },
        { u"new-secret-1"_s, u"new-secret-2"_s, {}, {}, u"Passwords do not match."_s },
    };
    // The rows share one form, so an expected empty text also shows that the error of the row
    // before has been cleared.
    for (const auto &c : refused) {
        SCOPED_TRACE(c.password.toStdString());
        form->setProperty("password", c.password);
        form->setProperty("confirmation", c.confirmation);
        form->save();
        EXPECT_FALSE(form->saving()) << "nothing is sent";
        EXPECT_EQ(form->passwordError(), c.passwordError);
        EXPECT_EQ(form->confirmationError(), c.confirmationError);
        EXPECT_EQ(form->errorText(), c.errorText);
    }

    // The outer spaces matter: if the form trimmed the password, signing in with the untrimmed
    // text below would fail.
    const QString newPassword = u" new secret "_s;
    form->setProperty("password", newPassword);
    form->setProperty("confirmation", newPassword);
    fixture->click(fixture->findItem("passwordDialogSave"));
    waitIdle(form);
    EXPECT_EQ(nextSnack(), u"Password changed."_s);
    EXPECT_FALSE(form->shown());
    EXPECT_TRUE(signsIn(admin.email, newPassword)) << "sent as typed, spaces included";
    // The old password must stop working, which shows that it was replaced.
    EXPECT_FALSE(signsIn(admin.email, admin.password));
}

TEST_F(SettingsScreenTest, ProfileNeedsANameStoresAnEmptyPhoneAndStaysOpenOffline)
{
    const test::Account admin = session.backend->createClinic(u"Profile Clinic"_s);
    // Stores a phone number before the page opens, so that clearing it later is a real change.
    // Dividing the status by 100 accepts any success code: 200 and 204 both give 2.
    ASSERT_EQ(session.backend
                  ->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + admin.userId,
                      QJsonObject { { u"phone"_s, u"03001234567"_s } }, &admin)
                  .status
            / 100,
        2);
    SettingsView *view = openAs(admin);
    ASSERT_NE(view, nullptr);
    fixture->click(fixture->findItem("profileTile"));
    EditProfileForm *form = view->profileDialog();
    ASSERT_TRUE(form->shown());
    EXPECT_EQ(form->property("phone").toString(), u"03001234567"_s);

    // Three spaces count as no name, so the check must look at the trimmed text.
    form->setProperty("fullName", u"   "_s);
    form->save();
    EXPECT_EQ(form->nameError(), u"Full name is required"_s);
    EXPECT_FALSE(form->saving());

    form->setProperty("fullName", u"  Sana Malik "_s);
    form->setProperty("phone", u"  "_s);
    form->save();
    waitIdle(form);
    EXPECT_EQ(nextSnack(), u"Profile updated."_s);
    EXPECT_FALSE(form->shown());
    const QJsonObject stored = storedProfile(admin.userId, admin);
    EXPECT_EQ(stored.value(u"full_name"_s).toString(), u"Sana Malik"_s);
    // Compared as a JSON value because toString() would also turn null or a missing key into an
    // empty string.
    EXPECT_EQ(stored.value(u"phone"_s), QJsonValue(u""_s)) << "the cleared phone is stored empty";
    EXPECT_EQ(shown("profileName"), u"Sana Malik"_s);
    EXPECT_EQ(shown("profileAvatar"), u"S"_s);

    // Offline: no connection to the backend can be made.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, 9));
    // The proxy applies to the whole application. The guard resets it even if an assertion leaves
    // the test early, so later tests are not cut off from the backend.
    const auto online = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); });
    view->openEditProfile();
    form->setProperty("fullName", u"Sana M. Malik"_s);
    form->save();
    waitIdle(form);
    EXPECT_TRUE(form->shown()) << "the dialog stays open";
    EXPECT_EQ(form->errorText(), u"Unable to connect. Please check your internet connection."_s);
    EXPECT_EQ(shown("profileDialogError"), form->errorText());
    // The typed name stays in the field for another try, while the view keeps the name that was
    // last saved.
    EXPECT_EQ(fixture->findItem("profileFullNameInput")->property("text").toString(), u"Sana M. Malik"_s);
    EXPECT_EQ(view->fullName(), u"Sana Malik"_s);
}

TEST_F(SettingsScreenTest, DarkModeFollowsTheStoredProfile)
{
    const test::Account admin = session.backend->createClinic(u"Dark Clinic"_s);
    SettingsView *view = openAs(admin);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::light);
    fixture->click(fixture->findItem("darkModeSwitch"));
    EXPECT_FALSE(view->darkMode()) << "the switch waits for the stored profile";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->darkMode(); }, 20000));
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::dark);
    EXPECT_TRUE(fixture->findItem("darkModeSwitch")->property("checked").toBool());
    EXPECT_TRUE(storedProfile(admin.userId, admin).value(u"dark_mode"_s).toBool());
    EXPECT_TRUE(snack().isEmpty()) << "no message";

    // A failed switch stays where it was.
    session.backend->control(
        "POST", u"faults"_s, QJsonObject { { u"table"_s, u"profiles"_s }, { u"user"_s, admin.userId } });
    fixture->click(fixture->findItem("darkModeSwitch"));
    // The failed write shows up as an error on the auth holder. Without this wait the checks below
    // could pass before the backend had answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !auth()->error().isEmpty(); }, 20000));
    fixture->settle();
    EXPECT_TRUE(view->darkMode());
    EXPECT_TRUE(fixture->findItem("darkModeSwitch")->property("checked").toBool());
    EXPECT_EQ(container->read(themeModeProvider), ThemeMode::dark);
}

TEST_F(SettingsScreenTest, DoctorsAndReceptionistsSeeNoClinicOrStaffCard)
{
    const test::Account admin = session.backend->createClinic(u"Roles Clinic"_s);
    const test::Account doctor = session.backend->joinClinic(session.backend->inviteCode(admin));
    // An invited account joins as a receptionist, as the second one below does, so the admin has
    // to change this one's role.
    ASSERT_EQ(session.backend
                  ->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + doctor.userId,
                      QJsonObject { { u"role"_s, u"doctor"_s } }, &admin)
                  .status
            / 100,
        2);
    const test::Account receptionist = session.backend->joinClinic(session.backend->inviteCode(admin));
    const struct
    {
        const test::Account *account;
        QString label;
    } cases[] = { { &doctor, u"Doctor"_s }, { &receptionist, u"Receptionist"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Each role needs a session of its own, so the one already running is closed and a new one
        // started. The accounts live on the backend and outlast this.
        TearDown();
        SetUp();
        SettingsView *view = openAs(*c.account);
        ASSERT_NE(view, nullptr);
        // The role text shows that the profile has arrived. Checked earlier, the two cards could
        // be absent merely because nothing had loaded yet.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown("profileRole") == c.label; }, 20000))
            << shown("profileRole").toStdString();
        EXPECT_TRUE(visible("darkModeTile"));
        EXPECT_FALSE(visible("clinicCard"));
        EXPECT_FALSE(visible("staffCard"));
    }
}

} // namespace
} // namespace tovira
