#include "app_window_fixture.h"

#include "features/appointments/providers/appointment_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "services/local_db/app_database.h"
#include "services/local_db/pending_changes_total.h"
#include "services/sync/connectivity_service.h"
#include "support/loopback_relay.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Expected both as the connection line and as the reason on the failed record's line.
const QString unableToConnect = u"Unable to connect. Please check your internet connection."_s;

/// The application in its window over a relay to the stand-in that the test stops and starts,
/// on a machine whose network is up.
class SyncDialogWindow : public test::AppWindowFixture
{
protected:
    QString backendAddress() override
    {
        relay = std::make_unique<test::LoopbackRelay>(QUrl(test::standIn()->url));
        if (!relay->start())
            return {};
        return relay->url().toString();
    }

    void configure(ProviderContainer &c) override
    {
        // With the fake monitor, the real network of the machine running the tests has no say in
        // the result.
        c.overrideWithValue(connectivityServiceProvider,
            std::make_shared<ConnectivityService>(std::make_unique<FakeConnectivityMonitor>()));
    }

    [[nodiscard]] SyncStateNotifier &controller() const { return *container->read(syncControllerProvider); }
    [[nodiscard]] std::optional<bool> backendAnswered() const
    {
        return container->read(connectivityServiceProvider)->backendAnswered();
    }

    /// Waits for the run going, or the next one, to end.
    bool runEnded(std::optional<bool> answered, int timeoutMs = 30000)
    {
        // Both must hold at one moment: no run is going and the last answer is the expected one.
        // If they hold already, this returns at once, so after a run with the same answer a test
        // needs another sign that the new run took place.
        return QTest::qWaitFor(
            [&] { return controller().state() != SyncPhase::syncing && backendAnswered() == answered; },
            timeoutMs);
    }

    /// A patient saved on this machine only, as the registration form saves one; its id.
    QString saveLocalPatient(const QString &name)
    {
        // The clinic comes from the signed-in profile, so sign-up must be over before this is
        // called.
        const QString clinicId = container->read(signedInProfileProvider)()->fields().clinicId;
        const DateTime at = DateTime::fromSecondsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = PatientsTableCompanion::insert({ .id = id,
            .clinicId = clinicId,
            .fullName = name,
            .mobile = u"03001112233"_s,
            .createdAt = at,
            .updatedAt = at });
        // Marks the row as one the backend has yet to insert; the dialog counts it as a waiting
        // change.
        row.localOp = u"insert"_s;
        const auto database = container->read(appDatabaseProvider);
        // Blocks until the write is done, so the row is in the local database when its id is
        // returned.
        QCoro::waitFor(database->upsertRow(database->patientsTable(), row));
        return id;
    }

    /// The admin switches the account signed in here off.
    void switchOff(const test::Account &admin)
    {
        const QString memberId = container->read(signedInProfileProvider)()->fields().id;
        // The update goes straight to the backend under the admin's account and not through the
        // window, so the application finds out from a later exchange. 204 is the answer to an
        // update that returns no body.
        ASSERT_EQ(session.backend
                      ->rest("PATCH", u"/rest/v1/profiles?id=eq."_s + memberId,
                          QJsonObject { { u"is_active"_s, false } }, &admin)
                      .status,
            204);
    }

    // What the dialog shows, copied out as plain values so that the checks do not depend on it
    // staying open.
    struct DialogText
    {
        QString connection;
        QString pending;
        QString failedHeading; ///< empty when not shown
        QStringList failedLines;
        bool canSyncNow = false;
        QString runFailure; ///< empty when not shown
    };

    /// Signs up through the sign-up page as a member joining the admin's clinic.
    void joinThroughTheWindow(const test::Account &admin)
    {
        ASSERT_NE(waitFor("loginScreen"), nullptr);
        click(item("createAccountButton"));
        ASSERT_NE(waitFor("signupScreen"), nullptr);
        click(item("signupModeJoin"));
        enter("signupFullNameInput", u"Bilal Ahmed"_s);
        enter("signupEmailInput", test::StandinClient::uniqueEmail());
        enter("signupPasswordInput", u"s3cret-pass"_s);
        enter("signupWhatsAppInput", u"03007654321"_s);
        enter("signupInviteCodeInput", session.backend->inviteCode(admin));
        click(item("signupButton"));
        ASSERT_TRUE(waitForLocation(u"/dashboard"_s)) << root->router()->location().toStdString();
        ASSERT_NE(waitFor("dashboardScreen"), nullptr);
        // The run after sign-in must be over, or its end could be taken for that of the run a test
        // causes.
        ASSERT_TRUE(runEnded(true));
    }

    /// The wide dashboard's indicator in the app bar.
    [[nodiscard]] QQuickItem *indicator() const { return item("dashboardSyncIndicator"); }
    // A popup is a QObject but not an item, so it is looked up among the indicator's object
    // children and not in the item tree.
    [[nodiscard]] QObject *dialog() const { return indicator()->findChild<QObject *>(u"syncStatusDialog"_s); }
    [[nodiscard]] QQuickItem *inDialog(const char *name) const
    {
        // The popup's body and its button row are separate item trees, so both are searched, the
        // body first. The result is null if neither has the name.
        for (const char *part : { "contentItem", "footer" }) {
            if (QQuickItem *found = test::QuickFixture::findIn(
                    dialog()->property(part).value<QQuickItem *>(), QString::fromLatin1(name)))
                return found;
        }
        return nullptr;
    }
    [[nodiscard]] QString icon() const
    {
        return test::QuickFixture::findIn(indicator(), u"syncStatusIcon"_s)->property("name").toString();
    }

    /// Taps the indicator and reads the dialog as drawn; leaves it open.
    DialogText openDialog()
    {
        click(indicator());
        // A popup's "opened" turns true once its enter transition is over, later than "visible",
        // so the labels are read from a dialog that is fully open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog()->property("opened").toBool(); }));
        // A missing or hidden label reads as empty text, which is how the tests tell that a
        // heading or a failure is not shown.
        const auto text = [&](const char *name) {
            QQuickItem *label = inDialog(name);
            return label && label->isVisible() ? label->property("text").toString() : QString();
        };
        DialogText shown { text("syncStatusConnection"), text("syncStatusPending"),
            text("syncStatusFailedHeading"), {}, inDialog("syncStatusSyncNow")->isEnabled(),
            text("syncStatusRunFailure") };
        // The lines are children of the list's contentItem. That item can hold other children as
        // well, so hidden ones and those without text are passed over.
        if (QQuickItem *list = inDialog("syncStatusFailedList"); list && list->isVisible()) {
            for (QQuickItem *line : list->property("contentItem").value<QQuickItem *>()->childItems())
                if (line->isVisible() && !line->property("text").toString().isEmpty())
                    shown.failedLines.append(line->property("text").toString());
        }
        return shown;
    }

    void closeDialog()
    {
        click(inDialog("syncStatusClose"));
        // A popup stays visible through its exit transition, so this waits until it is gone and
        // cannot cover the next click.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog()->property("visible").toBool(); }));
    }

    /// With TOVIRA_SCREEN_SHOTS set, the window as drawn.
    void picture(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        if (folder.isEmpty())
            return;
        // Waits for rest so that no half-finished transition ends up in the picture.
        EXPECT_TRUE(test::waitForRest(window));
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name + u".png"_s)));
    }

    // Owned by the fixture and made in backendAddress; a test stops and starts it to take the
    // backend away and bring it back.
    std::unique_ptr<test::LoopbackRelay> relay;
};

TEST_F(SyncDialogWindow, AStoppedServerReadsAsUnableToConnectAndTheListClearsOnceItIsBack)
{
    signUpNewClinic();
    ASSERT_TRUE(runEnded(true)) << "the sign-in run";

    relay->stop();
    saveLocalPatient(u"Rukhsana Bibi"_s); // its run follows 3 s later
    // The sign-in run left the answer at true, so false can only come from a later attempt, made
    // with the relay stopped.
    ASSERT_TRUE(runEnded(false));
    DialogText shown = openDialog();
    picture(u"sync-dialog-server-stopped"_s);
    EXPECT_EQ(shown.connection, unableToConnect) << "not \"Online\"";
    EXPECT_EQ(shown.pending, u"1 change waiting to sync."_s);
    EXPECT_EQ(shown.failedHeading, u"1 record failed to sync last attempt:"_s);
    EXPECT_EQ(shown.failedLines, QStringList { u"• patients: "_s + unableToConnect });
    EXPECT_TRUE(shown.canSyncNow) << "the network is up: a run may find the server back";
    EXPECT_EQ(icon(), u"error_outline"_s);
    closeDialog();

    ASSERT_TRUE(relay->start());
    openDialog();
    // The answer is still false from the stopped relay, so the wait for true below cannot be met
    // by the failed run.
    click(inDialog("syncStatusSyncNow"));
    ASSERT_TRUE(runEnded(true));
    shown = openDialog();
    picture(u"sync-dialog-server-back"_s);
    EXPECT_EQ(shown.connection, u"Online"_s);
    EXPECT_EQ(shown.pending, u"Everything is synced."_s);
    EXPECT_TRUE(shown.failedHeading.isEmpty());
    EXPECT_TRUE(shown.failedLines.isEmpty());
    EXPECT_EQ(icon(), u"cloud_done"_s);
}

// The push's answer is lost after the backend stored the row; the same run's pull brings the
// row back, so nothing waits and no failure stays beside "Everything is synced.".
TEST_F(SyncDialogWindow, ARowThatFailedAndThenSyncedIsNotListed)
{
    signUpNewClinic();
    ASSERT_TRUE(runEnded(true));
    const QString userId = container->read(signedInProfileProvider)()->fields().id;
    // With "times" at 1 the fault hits a single POST, and the user filter keeps it off the
    // requests of other accounts.
    session.addFault({ { u"table"_s, u"patients"_s }, { u"method"_s, u"POST"_s }, { u"kind"_s, u"drop"_s },
        { u"executed"_s, true }, { u"times"_s, 1 }, { u"user"_s, userId } });

    // The spy is in place before the save. The answer is already true from the sign-in run, so
    // runEnded(true) alone could return before the new run has begun.
    QSignalSpy published(container->read(lastSyncErrorsProvider).get(), &SyncErrorsState::stateChanged);
    saveLocalPatient(u"Shazia Parveen"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 30000)) << "the run ended";
    ASSERT_TRUE(runEnded(true));
    const DialogText shown = openDialog();
    picture(u"sync-dialog-failed-row-synced"_s);
    EXPECT_EQ(shown.connection, u"Online"_s);
    EXPECT_EQ(shown.pending, u"Everything is synced."_s);
    EXPECT_TRUE(shown.failedHeading.isEmpty()) << shown.failedLines.join(u'\n').toStdString();
}

// An admin switches the account off while it works: its pushes are refused, its clinic is hidden
// from it (the run's last read), and the dialog says why.
TEST_F(SyncDialogWindow, ASwitchedOffAccountsPushSaysTheAccountWasDeactivated)
{
    const test::Account admin = session.backend->createClinic();
    joinThroughTheWindow(admin);
    // A fatal assertion in a helper returns from that helper alone, so the test has to stop itself
    // here.
    if (HasFatalFailure())
        return;

    // Switched off before the patient is saved, so the push of that row already meets the refusal.
    switchOff(admin);
    QSignalSpy published(container->read(lastSyncErrorsProvider).get(), &SyncErrorsState::stateChanged);
    saveLocalPatient(u"Farhan Ali"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 30000)) << "the run ended";
    ASSERT_TRUE(runEnded(true)) << "the backend answered, with a refusal";
    const DialogText shown = openDialog();
    picture(u"sync-dialog-account-deactivated"_s);
    EXPECT_EQ(shown.failedHeading, u"1 record failed to sync last attempt:"_s);
    EXPECT_EQ(shown.failedLines,
        QStringList { u"• patients: Your account has been deactivated. Contact admin."_s });
    // The refusal is shown in two places: on the record's line, and as the failure of the run as a
    // whole.
    EXPECT_EQ(shown.runFailure, u"The last sync did not finish: Your account has been deactivated. Contact admin."_s);
}

// A status change of a switched-off account matches no row (it sees none) and the whole row
// is then refused: the record is not missing, and the dialog says only why it was refused.
TEST_F(SyncDialogWindow, ASwitchedOffAccountsStatusChangeSaysOnlyThatTheAccountWasDeactivated)
{
    const test::Account admin = session.backend->createClinic();
    joinThroughTheWindow(admin);
    if (HasFatalFailure())
        return;
    const QString patientId = saveLocalPatient(u"Farhan Ali"_s);
    const DateTime at = DateTime::fromSecondsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    const QString appointmentId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(QCoro::waitFor(container->read(appointmentActionProvider)
                                   ->create(Appointment({ .id = appointmentId,
                                       .patientId = patientId,
                                       .patientName = u"Farhan Ali"_s,
                                       .scheduledAt = at.addSecs(3600),
                                       .createdAt = at,
                                       .updatedAt = at }))));
    // The run is first seen going and then seen ended. The answer is true beforehand, so without
    // this wait the next line could pass before the run starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller().state() == SyncPhase::syncing; }, 30000));
    ASSERT_TRUE(runEnded(true));
    // Nothing may be left waiting before the switch-off, so that the later run has the status
    // change alone to push.
    ASSERT_EQ(QCoro::waitFor(pendingChangesTotal(container->read(appDatabaseProvider))), 0)
        << "both rows reached the server";

    switchOff(admin);
    AppServices::instance()->go(u"/appointments"_s);
    QSignalSpy published(container->read(lastSyncErrorsProvider).get(), &SyncErrorsState::stateChanged);
    // The button's name carries the appointment's id. The temporary byte array lives to the end of
    // the whole expression, so its pointer stays valid during waitFor.
    click(waitFor(QByteArray("checkIn_" + appointmentId.toLatin1()).constData()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 30000)) << "the run ended";
    ASSERT_TRUE(runEnded(true));
    // The indicator that opens the dialog belongs to the dashboard, so the test goes back there
    // first.
    AppServices::instance()->go(u"/dashboard"_s);
    ASSERT_NE(waitFor("dashboardSyncIndicator"), nullptr);
    ASSERT_TRUE(test::waitForRest(window));
    const DialogText shown = openDialog();
    picture(u"sync-dialog-deactivated-status-change"_s);
    // The whole list is compared, so a second line about a missing record would fail here.
    EXPECT_EQ(shown.failedLines,
        QStringList { u"• appointments: Your account has been deactivated. Contact admin."_s });
    EXPECT_EQ(shown.runFailure, u"The last sync did not finish: Your account has been deactivated. Contact admin."_s);
}

} // namespace
} // namespace tovira
