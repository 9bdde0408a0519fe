#include "app_window_fixture.h"
#include "core/theme/app_theme.h"
#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/action_notifier.h"
#include "repositories/patient_repository.h"
#include "support/rendered_tree.h"

#include <QCoroTask>
#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// One routed page: where it lives, the item that shows it is built, and optionally a button
/// whose dialog is walked as well. Add one row per new screen.
struct ScreenRow
{
    const char *path;
    const char *screen;
    const char *dialogButton = nullptr;
    const char *dialog = nullptr;
};

const ScreenRow screens[] = {
    { "/dashboard", "dashboardScreen" },
    { "/patients/register", "registrationScreen" },
    { "/patients/search", "searchScreen" },
    { "/medicines", "medicineManagementScreen", "addMedicineButton", "medicineDialog" },
    { "/doctors", "doctorsScreen", "addDoctorButton", "doctorDialog" },
    { "/expenses", "expensesScreen", "addExpenseButton", "expenseDialog" },
    { "/pharmacy/dispense", "pharmacyDispenseScreen" },
    { "/appointments", "appointmentsScreen", "scheduleAppointmentButton", "appointmentDialog" },
    { "/lab-reports", "labReportsScreen", "labUploadButton", "labReportUploadDialog" },
    { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog" },
    { "/notifications", "notificationsScreen" },
    { "/patients/:id", "patientProfileScreen" },
    { "/patients/:id/history", "patientHistoryScreen" },
    { "/settings", "settingsScreen", "profileTile", "profileDialog" },
    { "/reports", "reportsScreen" },
};

// Fields that carry a hint alone, as the screens are written: search boxes.
const QStringList hintOnlyFields { u"dashboardSearchBox"_s, u"patientSearchFieldInput"_s };

class RenderedScreens : public test::AppWindowFixture
{
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        signUpNewClinic();
        if (HasFatalFailure())
            return;
        registerPatient();
    }

    /// The patient pages open on a patient of the new clinic.
    void registerPatient()
    {
        const std::optional<QString> clinicId = container->read(currentClinicIdProvider);
        const std::optional<UserProfile> user = container->read(signedInProfileProvider)();
        ASSERT_TRUE(clinicId && user);
        Patient patient({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .fullName = u"Amina Khan"_s,
            .mobile = u"03001234567"_s,
            .age = 34,
            .gender = u"Female"_s,
            .allergies = u"Penicillin"_s });
        auto registering
            = container->read(patientRepositoryProvider)->registerPatient(patient, *clinicId, user->id());
        patientId = QCoro::waitFor(std::move(registering)).id();
    }

    void resize(int width, int height = 720)
    {
        window->resize(width, height);
        QTest::qWait(100);
    }

    /// Opens the row's page (and its dialog) and waits for it to settle.
    QQuickItem *open(const ScreenRow &row)
    {
        AppServices::instance()->go(QString::fromLatin1(row.path).replace(u":id"_s, patientId));
        QQuickItem *screen = waitFor(row.screen, 10000);
        QTest::qWait(300); // first figures and lists
        return screen;
    }

    QQuickItem *openDialog(const ScreenRow &row)
    {
        if (!row.dialogButton)
            return nullptr;
        click(item(row.dialogButton));
        QQuickItem *dialog = nullptr;
        for (int waited = 0; waited < 5000 && !dialog; waited += 50) {
            QTest::qWait(50);
            dialog = visiblePopupItem(row.dialog);
        }
        QTest::qWait(300); // the opening transition
        return dialog;
    }

    /// A dialog's own item, once it is on screen.
    QQuickItem *visiblePopupItem(const char *name)
    {
        for (QObject *o : window->findChildren<QObject *>(QString::fromLatin1(name))) {
            auto *popupItem = o->property("contentItem").value<QQuickItem *>();
            if (o->property("opened").toBool() && popupItem)
                return popupItem->parentItem();
        }
        return nullptr;
    }

    /// With TOVIRA_SCREEN_SHOTS set, saves what the window draws under that folder.
    void grab(const std::string &name) const
    {
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        if (folder.isEmpty())
            return;
        QTest::qWait(300); // let transitions end
        QDir().mkpath(folder);
        QString file = QString::fromStdString(name);
        file.replace(u'/', u'_').replace(u' ', u'-');
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(file + u".png"_s)));
    }

    QString patientId;

    test::RenderedTree tree() const { return test::RenderedTree(window, AppTheme::iconFontFamily()); }

    void expectDrawnAsWritten(const std::string &where)
    {
        SCOPED_TRACE(where);
        const test::RenderedTree walk = tree();
        for (const QStringList &problems :
            { walk.textProblems(), walk.iconProblems(), walk.fieldLabelProblems(hintOnlyFields) })
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
};

TEST_F(RenderedScreens, EveryScreenDrawsItsTextsIconsAndLabelsAsWritten)
{
    for (const bool dark : { false, true }) {
        AppServices::instance()->setDarkTheme(dark);
        for (const int width : { 1280, 1050, 800 }) {
            resize(width);
            for (const ScreenRow &row : screens) {
                const std::string where
                    = std::string(row.path) + (dark ? " dark " : " light ") + std::to_string(width);
                ASSERT_NE(open(row), nullptr) << where;
                expectDrawnAsWritten(where);
                grab(where);
                if (row.dialogButton) {
                    ASSERT_NE(openDialog(row), nullptr) << where << " dialog";
                    expectDrawnAsWritten(where + " dialog");
                    grab(where + " dialog");
                }
            }
        }
    }
}

TEST_F(RenderedScreens, NothingOverlapsAndTheDashboardFollowsTheFrame)
{
    for (const int width : { 900, 1050, 1280 }) {
        resize(width);
        for (const ScreenRow &row : screens) {
            const std::string where = std::string(row.path) + " at " + std::to_string(width);
            SCOPED_TRACE(where);
            QQuickItem *screen = open(row);
            ASSERT_NE(screen, nullptr);
            const QStringList overlaps = tree().overlapProblems();
            EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(u'\n').toStdString();
        }
        AppServices::instance()->go(u"/dashboard"_s);
        QQuickItem *dashboard = waitFor("dashboardScreen");
        ASSERT_NE(dashboard, nullptr);
        QTest::qWait(300);
        EXPECT_TRUE(dashboard->property("wide").toBool()) << "at " << width;
        QQuickItem *cards = item("dashboardStatCards");
        ASSERT_NE(cards, nullptr);
        QList<QRectF> placed;
        for (QQuickItem *card : cards->childItems()) {
            if (!card->isVisible() || card->width() <= 0)
                continue;
            const QRectF rect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            for (const QRectF &other : placed)
                EXPECT_FALSE(rect.intersects(other)) << "stat cards overlap at " << width;
            EXPECT_LE(rect.right(), window->width()) << "a stat card leaves the window at " << width;
            placed.append(rect);
        }
        EXPECT_GT(placed.size(), 0);
        // One sync indicator, the one in the dashboard's app bar.
        QStringList indicators;
        for (QQuickItem *each : tree().visibleItems()) {
            if (QString::fromLatin1(each->metaObject()->className()).startsWith(u"SyncStatusIndicator"_s))
                indicators.append(each->objectName());
        }
        EXPECT_EQ(indicators, QStringList { u"dashboardSyncIndicator"_s }) << "at " << width;
    }
}

TEST_F(RenderedScreens, SideBarScrollsAtTheWindowsHeightAndKeepsItsPlace)
{
    resize(1280, 720);
    AppServices::instance()->go(u"/dashboard"_s);
    ASSERT_NE(waitFor("dashboardScreen"), nullptr);
    QQuickItem *scroll = waitFor("sidebarScroll");
    ASSERT_NE(scroll, nullptr);
    QTest::qWait(200);
    const qreal room = scroll->property("contentHeight").toReal() - scroll->height();
    ASSERT_GT(room, 0) << "at 720 high the side bar has more than it can show";
    scroll->setProperty("contentY", room);
    QTest::qWait(50);
    QQuickItem *last = item("sidebarEntry:/notifications");
    ASSERT_NE(last, nullptr);
    const QRectF lastRect = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    EXPECT_LE(lastRect.bottom(), window->height() - 34) << "the last entry is above the status bar";

    click(last);
    ASSERT_TRUE(waitForLocation(u"/notifications"_s));
    ASSERT_NE(waitFor("notificationsScreen"), nullptr);
    QTest::qWait(200);
    EXPECT_NEAR(item("sidebarScroll")->property("contentY").toReal(), room, 1.0)
        << "the new page's side bar opens where the last one was left";
}

} // namespace
} // namespace tovira
