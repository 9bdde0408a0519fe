#include "settings_session.h"

#include "features/reports/providers/reports_providers.h"
#include "features/reports/screens/reports_view.h"

#include <QDir>
#include <QImage>
#include <QUuid>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;

/// Pictures of the settings and reports pages inside the frame, light and dark, wide and narrow.
/// Runs only with TOVIRA_SHOTS naming a folder (and a real display: xvfb-run).
class PageShots : public test::SettingsSession
{
protected:
    // Looks at the variable before the base class starts a session, so a skipped run does no
    // backend work.
    void SetUp() override
    {
        folder = qEnvironmentVariable("TOVIRA_SHOTS");
        if (folder.isEmpty())
            GTEST_SKIP() << "set TOVIRA_SHOTS to a folder to take the pictures";
        SettingsSession::SetUp();
    }

    void shoot(const QString &name, const QString &path, const QString &screen)
    {
        const struct
        {
            int width, height;
        } sizes[] = { { 1366, 800 }, { 800, 720 } };
        for (const bool dark : { false, true }) {
            for (const auto &size : sizes) {
                // Taken before emplace() replaces the fixture, so that the same signed-in user and
                // lock can be handed to the services again for the next picture.
                AuthNotifier *auth = AppServices::instance()->auth();
                AppLockNotifier *lock = AppServices::instance()->appLock();
                fixture.emplace();
                AppServices::instance()->setContainer(container.get());
                AppServices::instance()->setAuth(auth);
                AppServices::instance()->setAppLock(lock);
                AppServices::instance()->setDarkTheme(dark);
                const QString body
                    = u"Material.accent: AppTheme.primary\nMaterial.primary: AppTheme.primary\n"
                      "ResponsiveScaffold { anchors.fill: parent; currentPath: \"%1\"\n"
                      "%2 { anchors.fill: parent } }"_s.arg(path, screen);
                QQuickWindow *window = fixture->load(body, size.width, size.height, dark);
                ASSERT_NE(window, nullptr);
                // The page's figures and lists have arrived from the stand-in.
                const auto arrived = [&] {
                    // An admin's page is ready only when the clinic and the staff list are there
                    // too. Other roles wait for the profile alone, as they get neither card.
                    if (const auto *settings = window->findChild<SettingsView *>())
                        return settings->hasProfile()
                            && (!settings->isAdmin()
                                || (settings->clinicShown() && !settings->staffLoading()));
                    // Without a settings view this must be the reports page. A view that does not
                    // exist yet counts as not arrived.
                    const auto *reports = window->findChild<ReportsView *>();
                    return reports && !reports->loading();
                };
                ASSERT_TRUE(QTest::qWaitFor(arrived, 20000)) << name.toStdString();
                fixture->settle();
                QDir().mkpath(folder);
                // The dark, narrow picture of settings-admin becomes
                // settings-admin-dark-800x720.png.
                const QString file
                    = QDir(folder).filePath(u"%1-%2-%3x%4.png"_s.arg(name, dark ? u"dark"_s : u"light"_s,
                        QString::number(size.width), QString::number(size.height)));
                EXPECT_TRUE(window->grabWindow().save(file)) << file.toStdString();
                // The end of a long page too: the admin's staff card sits below the fold.
                if (QQuickItem *list = fixture->findItem("settingsList")) {
                    // Content 1500 high in a list 700 high gives a contentY of 800. For content
                    // shorter than the list the difference is negative, and qMax keeps the
                    // position at 0.
                    list->setProperty(
                        "contentY", qMax(0.0, list->property("contentHeight").toReal() - list->height()));
                    fixture->settle(); // the rows scrolled in are made at the next polish
                    // Removes the four characters of ".png" so that "-end" goes before the
                    // extension and the first picture is not overwritten.
                    EXPECT_TRUE(window->grabWindow().save(file.chopped(4) + u"-end.png"_s));
                }
            }
        }
    }

    QString folder;
};

TEST_F(PageShots, SettingsAndReports)
{
    const test::Account admin = session.backend->createClinic(u"Hill Clinic"_s);
    const test::Account member = session.backend->joinClinic(session.backend->inviteCode(admin));
    // Created here because the invoice below has to refer to the same patient.
    const QString patientId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.backend->rest("POST", u"/rest/v1/patients"_s,
        QJsonArray { QJsonObject { { u"id"_s, patientId }, { u"full_name"_s, u"Zara Ahmed"_s },
            { u"mobile"_s, u"03001111111"_s } } },
        &admin);
    session.backend->rest("POST", u"/rest/v1/invoices"_s,
        QJsonArray { QJsonObject { { u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces) },
            { u"patient_id"_s, patientId }, { u"total_amount"_s, 4500 }, { u"status"_s, u"paid"_s } } },
        &admin);
    for (const auto &[category, amount] : { std::pair(u"Rent"_s, 30000), std::pair(u"Utilities"_s, 4200) })
        session.backend->rest("POST", u"/rest/v1/expenses"_s,
            QJsonArray { QJsonObject { { u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces) },
                { u"category"_s, category }, { u"amount"_s, amount },
                { u"expense_date"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate) } } },
            &admin);

    ASSERT_NE(openAs(admin), nullptr);
    // openAs() does not set the lock, and shoot() reads it from AppServices to pass it on, so it
    // must be set first.
    AppServices::instance()->setAppLock(container->read(appLockProvider).get());
    shoot(u"settings-admin"_s, u"/settings"_s, u"SettingsScreen"_s);
    shoot(u"reports-online"_s, u"/reports"_s, u"ReportsScreen"_s);
    session.backend->control(
        "POST", u"faults"_s, QJsonObject { { u"table"_s, u"patients"_s }, { u"user"_s, admin.userId } });
    // Drops the summary loaded for the online pictures once the fault is in place, so that the
    // next read meets the fault and does not reuse the earlier figures.
    container->invalidate(reportsSummaryProvider);
    shoot(u"reports-offline"_s, u"/reports"_s, u"ReportsScreen"_s);

    // Ends the admin's session before the member signs in. The base SetUp is enough here because
    // the folder is already known.
    TearDown();
    SettingsSession::SetUp();
    ASSERT_NE(openAs(member), nullptr);
    AppServices::instance()->setAppLock(container->read(appLockProvider).get());
    shoot(u"settings-receptionist"_s, u"/settings"_s, u"SettingsScreen"_s);
}

} // namespace
} // namespace tovira
