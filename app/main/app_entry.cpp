#include "main/app_entry.h"

#include "core/theme/startup_milestones.h"
#include "main/app_services.h"
#include "main/clinic_app.h"
#include "platform/providers/provider_container.h"
#include "repositories/auth_repository.h"
#include "services/database/supabase_service.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/keychain_secure_store.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// The check's message, or empty when the backend client started.
QCoro::Task<QString> startBackendClient()
{
    try {
        SupabaseService::validateConfig();
    } catch (const SupabaseConfigError &error) {
        co_return error.message();
    }
    try {
        // The secure store holds the database key and the session: without one nothing works,
        // so say so now rather than at the first query.
        KeychainSecureStore store;
        co_await store.read(u"tovira.secure_store_check"_s);
    } catch (const SecureStoreError &error) {
        co_return u"No secure store is available on this machine, so the application cannot "
                  "keep its keys and session. Start a keyring (Secret Service, for example "
                  "gnome-keyring with a D-Bus session) and try again.\n\nDetails: "_s
            + error.message();
    }
    try {
        // Before the session is restored and before anything opens the database: a sign-out
        // cut short last time is finished, so that nobody opens the previous user's file.
        KeychainSecureStore store;
        StandardDocumentsFolder documents;
        co_await AuthRepository::finishInterruptedSignOut(store, documents);
    } catch (const std::exception &error) {
        co_return u"The previous sign-out could not be finished: the local data of the user who "
                  "signed out is still on this machine and must not be opened by another. Try "
                  "again; if this keeps happening, contact support.\n\nDetails: "_s
            + QString::fromUtf8(error.what());
    }
    try {
        co_await SupabaseService::program().initialize();
    } catch (const SupabaseConfigError &error) {
        co_return error.message();
    } catch (const std::exception &error) {
        co_return u"The backend client could not start: "_s + QString::fromUtf8(error.what());
    }
    co_return QString();
}

bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != u"offscreen"_s && platform != u"minimal"_s;
}

/// Start-up cannot go on: the message goes to standard error, and to a window when there is
/// a screen to show it on, so that the user is not left with a process that shows nothing.
int failStartUp(const QString &message)
{
    std::fprintf(stderr, "Tovira System cannot start: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (hasDisplay())
        QMessageBox::critical(nullptr, u"Tovira System"_s, message);
    return 1;
}

} // namespace

void prepareQmlEngine(QQmlEngine &engine)
{
    engine.addImportPath(u"qrc:/"_s);
}

QUrl rootQmlUrl()
{
    return QUrl(u"qrc:/Tovira/Main.qml"_s);
}

RunningApplication::RunningApplication() = default;

// The QML engine goes first: its window and bindings still reach the root and the container.
RunningApplication::~RunningApplication()
{
    _engine.reset();
    _root.reset();
    _container.reset();
}

std::unique_ptr<RunningApplication> startApplication()
{
    QElapsedTimer sinceStart;
    sinceStart.start();

    QApplication::setApplicationName(u"Tovira System"_s);
    QApplication::setOrganizationName(u"Tovira"_s);
    QApplication::setApplicationVersion(QStringLiteral(TOVIRA_VERSION_TEXT));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(u"Material"_s);
    // --startup-timing: print where the time to the first frame went, then quit (benchmarks).
    const bool startupTiming = QCoreApplication::arguments().contains(u"--startup-timing"_s);
    const qint64 applicationReady = sinceStart.elapsed();

    const QString failure = QCoro::waitFor(startBackendClient());
    if (!failure.isEmpty()) {
        failStartUp(failure);
        return nullptr;
    }
    const qint64 backendReady = sinceStart.elapsed();

    auto running = std::make_unique<RunningApplication>();
    running->_container = std::make_unique<ProviderContainer>();
    running->_root = std::make_unique<ClinicApp>(*running->_container, AppServices::instance());
    const qint64 rootReady = sinceStart.elapsed();

    // Screens start their reads once the first frame is up.
    StartupMilestones *milestones = StartupMilestones::instance();
    milestones->holdUntilFirstFrame();
    running->_engine = std::make_unique<QQmlApplicationEngine>();
    prepareQmlEngine(*running->_engine);
    running->_engine->load(rootQmlUrl());
    if (running->_engine->rootObjects().isEmpty())
        return nullptr;
    const qint64 windowLoaded = sinceStart.elapsed();

    running->_window = qobject_cast<QQuickWindow *>(running->_engine->rootObjects().constFirst());
    if (!running->_window)
        return nullptr;
    QObject::connect(running->_window, &QQuickWindow::frameSwapped, milestones,
        &StartupMilestones::markFirstFrame,
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // --until-figures: with a stored session, go on to the dashboard's figures shown.
    const bool untilFigures = QCoreApplication::arguments().contains(u"--until-figures"_s);
    if (startupTiming && untilFigures) {
        QObject::connect(
            milestones, &StartupMilestones::dashboardFiguresShown, qApp,
            [sinceStart] {
                std::fprintf(stderr, "dashboard figures after %lld ms\n",
                    static_cast<long long>(sinceStart.elapsed()));
                std::fflush(stderr);
                QCoreApplication::quit();
            },
            Qt::SingleShotConnection);
    }
    if (startupTiming) {
        QObject::connect(
            running->_window, &QQuickWindow::frameSwapped, qApp,
            [sinceStart, applicationReady, backendReady, rootReady, windowLoaded, untilFigures] {
                std::fprintf(stderr,
                    "first frame after %lld ms (application object %lld, backend client %lld, root %lld, "
                    "window loaded %lld)\n",
                    static_cast<long long>(sinceStart.elapsed()), static_cast<long long>(applicationReady),
                    static_cast<long long>(backendReady), static_cast<long long>(rootReady),
                    static_cast<long long>(windowLoaded));
                std::fflush(stderr);
                if (!untilFigures)
                    QCoreApplication::quit();
            },
            Qt::SingleShotConnection);
    }
    return running;
}

} // namespace tovira
