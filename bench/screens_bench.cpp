// The screens at clinic scale: fills (once, cached beside this program) an encrypted database
// as a first sync leaves it, starts the application over it with a stored session, offline and
// offscreen, in a process of its own per run, and opens each screen through the router as a
// click does. See bench/results/screens.md for what is measured and how.
//
//   screens_bench [--runs N] [--quick | --large-only] [--cold] [--label NAME] [--results FILE]
//                 [--data DIR] [--skip invoicePicker,appointmentPicker,reports]
//
// --quick measures 100,000 patients only, --large-only 1,000,000 only; without either the runs
// alternate between the two. --cold drops the databases from the system's page cache before
// each run, so that every read of the file comes from the disk.
#include "screen_probe.h"
#include "screens_fill.h"

#include "core/theme/startup_milestones.h"
#include "features/patients/providers/patient_providers.h"
#include "features/reports/screens/reports_view.h"
#include "main/app_entry.h"
#include "main/app_services.h"
#include "main/clinic_app.h"
#include "main/freed_memory_release.h"
#include "platform/providers/provider_container.h"
#include "platform/supabase/supabase_session.h"
#include "routes/app_router.h"
#include "services/database/backend_client_provider.h"
#include "services/database/secure_session_storage.h"
#include "services/database/supabase_service.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/database_encryption_service.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QMetaMethod>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using namespace tovira::bench;

namespace {

// ---- the run inside the application's process --------------------------------------------

void report(const QString &key, double value)
{
    // Figures go to stdout as lines such as "@ memory.start 212.500", apart from the log on
    // stderr. They are flushed at once, so what was already measured is kept if a later step ends
    // the process through qFatal().
    std::printf("@ %s %.3f\n", qPrintable(key), value);
    std::fflush(stdout);
}

double residentMiB(const char *field = "VmRSS:");

// One measurement becomes two figures, key.shown and key.stall. A third, key.timedOut, is written
// only after a timeout, so a reader can tell a bound from a measured time.
void report(const QString &key, const Shown &shown)
{
    // Where the high-water mark rises, in the run's log.
    std::fprintf(stderr, "%s: resident %.0f MiB, high-water %.0f MiB\n", qPrintable(key), residentMiB(),
        residentMiB("VmHWM:"));
    if (shown.timedOut)
        std::fprintf(stderr, "%s: timed out\n", qPrintable(key));
    report(key + u".shown"_s, shown.shownMs);
    report(key + u".stall"_s, shown.stallMs);
    if (shown.timedOut)
        report(key + u".timedOut"_s, 1);
}

// Reads one line of the process status Linux gives in kB: "VmRSS: 204800 kB" loses its name and
// padding, and 204800 / 1024 gives 200. The result is -1 if the file cannot be opened or has no
// such line.
double residentMiB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

/// The model a page's object gives under that property name.
QAbstractItemModel *pageModel(QQuickItem *page, const char *property)
{
    // An object without the property, or whose property holds no model at the moment, is passed
    // over, so the first real model wins and null means there is none yet.
    for (QObject *object : ScreenProbe::pageObjects(page)) {
        if (object->metaObject()->indexOfProperty(property) >= 0)
            if (auto *model
                = qobject_cast<QAbstractItemModel *>(object->property(property).value<QObject *>()))
                return model;
    }
    return nullptr;
}

// Gives -1 where there is no model yet, so a wait for an expected row count goes on instead of
// taking the page for one with an empty list.
int rowsOf(QQuickItem *page, const char *property)
{
    const QAbstractItemModel *model = pageModel(page, property);
    return model ? model->rowCount() : -1;
}

/// The page's object offering this invokable method (a screen's C++ side).
QObject *pageObjectWith(QQuickItem *page, const char *method)
{
    for (QObject *object : ScreenProbe::pageObjects(page)) {
        for (int i = 0; i < object->metaObject()->methodCount(); ++i) {
            if (object->metaObject()->method(i).name() == method)
                return object;
        }
    }
    return nullptr;
}

int roleNamed(const QAbstractItemModel &model, const QByteArray &name)
{
    const auto roles = model.roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

// Walks the rows the model holds now, so a row not read into it yet gives -1 just as an unknown id
// does. The row number holds only until the model changes.
int rowWithId(const QAbstractItemModel &model, const QString &id)
{
    const int role = roleNamed(model, "id");
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.data(model.index(row, 0), role).toString() == id)
            return row;
    }
    return -1;
}

/// The application as its entry point starts it, over an in-memory secure store that holds the
/// file's key and a signed-in session, with a backend address that refuses connections.
class BenchApplication
{
public:
    // The order matters: names, locale and style are set before any QML is loaded, the key and
    // session are stored and the providers overridden before ClinicApp is built on the container,
    // and the dashboard's signal is connected before load(), so that it cannot be missed.
    explicit BenchApplication(const QString &home)
    {
        QApplication::setApplicationName(u"Tovira System"_s);
        QApplication::setOrganizationName(u"Tovira"_s);
        // A fixed locale keeps dates and numbers alike on different machines; reports() compares a
        // date written with this same one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QQuickStyle::setStyle(u"Material"_s);
        QCoro::waitFor(_store->write(DatabaseEncryptionService::keyEntry, databaseKey));
        SupabaseSession session;
        session.accessToken = u"bench-access"_s;
        session.refreshToken = u"bench-refresh"_s;
        // In seconds: 30 days ahead, 2,592,000 s, so the session does not expire during a run.
        session.expiresAt = QDateTime::currentSecsSinceEpoch() + 30 * 86400;
        session.user.id = userId;
        session.user.email = u"admin@clinic.test"_s;
        QCoro::waitFor(_store->write(SecureSessionStorage::key.toString(), session.toStoredText()));
        QCoro::waitFor(_backend->initialize(u"http://supabase.localhost:9"_s, u"offline-bench-key"_s));
        _container.overrideWithValue(backendClientProvider, &_backend->client());

        _container.overrideWithValue<std::shared_ptr<SecureStore>>(secureStoreProvider, _store);
        _container.overrideWithValue<std::shared_ptr<DocumentsFolder>>(
            documentsFolderProvider, std::make_shared<FixedDocumentsFolder>(home + u"/Documents"_s));
        _root = std::make_unique<ClinicApp>(_container, AppServices::instance());
        StartupMilestones *milestones = StartupMilestones::instance();
        milestones->holdUntilFirstFrame();
        QObject::connect(milestones, &StartupMilestones::dashboardFiguresShown, milestones,
            [this] { _figuresShown = true; });
        _engine = std::make_unique<QQmlApplicationEngine>();
        prepareQmlEngine(*_engine);
        _engine->load(rootQmlUrl());
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().value(0));
        if (!_window)
            qFatal("the root window did not load");
        // Queued, as the frame may be swapped on the render thread, and single shot, as only the
        // first frame is the milestone. Combining the two flags gives an int, hence the cast.
        QObject::connect(_window, &QQuickWindow::frameSwapped, milestones, &StartupMilestones::markFirstFrame,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        QObject::connect(
            _window, &QQuickWindow::frameSwapped, milestones, [this] { _framed = true; },
            Qt::QueuedConnection);
    }

    // The QML objects go first, then the ClinicApp behind them. The container, backend and store
    // are members and outlive this body.
    ~BenchApplication()
    {
        _engine.reset();
        _root.reset();
    }

    [[nodiscard]] QQuickWindow *window() const { return _window; }
    [[nodiscard]] QQmlApplicationEngine &engine() const { return *_engine; }
    [[nodiscard]] bool framed() const { return _framed; }
    [[nodiscard]] bool figuresShown() const { return _figuresShown; }
    [[nodiscard]] ProviderContainer &container() { return _container; }
    [[nodiscard]] AppRouter *router() const { return _root->router(); }

private:
    // Declared in order of dependence, since members are destroyed in reverse: the backend is
    // built on the store, and the container is given the address of the backend's client.
    std::shared_ptr<InMemorySecureStore> _store = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<SupabaseService> _backend = std::make_unique<SupabaseService>(*_store);
    ProviderContainer _container;
    std::unique_ptr<ClinicApp> _root;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
    bool _framed = false;
    bool _figuresShown = false;
};

/// Sets a flag when a signal comes (a signal of QML-declared objects, by its signature).
class ReadyFlag : public QObject
{
    Q_OBJECT

public:
    ReadyFlag(bool *flag, QObject *parent)
        : QObject(parent)
        , _flag(flag)
    {
    }

public Q_SLOTS:
    void set()
    {
        *_flag = true;
        // Good for one signal. Deleted later rather than here, as the object is still running its
        // slot.
        deleteLater();
    }

private:
    bool *_flag;
};

/// The rows a paged list reads first.
constexpr qint64 firstPage = 100;

struct ChildOptions
{
    QString home;
    int scale = 1;
    int passes = 2;
    // How many matches the searches for "a" and "am" should find; they count as shown only at
    // these numbers or at a full first page.
    qint64 searchA = 0;
    qint64 searchAm = 0;
    /// Screens left out (by their figure's key), such as one that would hold the run for good.
    QStringList skipped;
};

// Takes the task by value, so that it lives in this coroutine while it is awaited. If the task
// throws, the flag stays false. The flag must outlive the coroutine.
QCoro::Task<> markWhenDone(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// The measured steps, roughly one method each. Except for savePatient(), which opens nothing, a
// step pushes its screen above the dashboard, reports its figures and goes back there, so the next
// one starts from the same place. Whatever a step needs beforehand, such as the patient record, is
// fetched before begin() and stays out of the figure.
class ScreenRun
{
public:
    ScreenRun(BenchApplication &application, ScreenProbe &probe)
        : _app(application)
        , _probe(probe)
    {
    }

    void backToDashboard()
    {
        // Popping stops only at /dashboard, so a step must have pushed its screens above it. The
        // pause lets events run before the location is read again.
        while (_app.router()->location() != u"/dashboard"_s) {
            AppServices::instance()->pop();
            ScreenProbe::idle(50);
        }
        // Work the page left behind would otherwise count towards the next step's stall.
        _probe.waitResponsive();
    }

    /// The patient record a click in the search hands to the patient pages.
    QVariant longPatient()
    {
        // Loaded ahead of the measurement, for open() to pass on as the route's extra value. The
        // loader is owned here and goes when the record has been taken from it. A failed load ends
        // the process, as the profile and history steps need the record.
        std::unique_ptr<PatientByIdLoader> loader(AppServices::instance()->patientLoader(longPatientId));
        while (loader->isLoading())
            ScreenProbe::idle(10);
        if (!loader->isLoaded())
            qFatal("the long patient did not load: %s", qPrintable(loader->failureText()));
        return loader->patientValue();
    }

    Shown open(const QString &path, const QString &pageName, const std::function<bool(QQuickItem *)> &ready,
        const QVariant &extra = QVariant())
    {
        // begin() has to come before push(), as whatever push() does before it returns belongs to
        // the figure.
        _probe.begin();
        AppServices::instance()->push(path, extra);
        return _probe.waitShown(pageName, ready);
    }

    void profile(bool scroll)
    {
        const QVariant patient = longPatient();
        report(u"profile"_s,
            open(
                u"/patients/"_s + longPatientId, u"patientProfileScreen"_s,
                [](QQuickItem *page) {
                    return rowsOf(page, "visits") == ClinicShape::longVisits
                        && rowsOf(page, "labReports") == ClinicShape::longLabReports;
                },
                patient));
        if (scroll) {
            QQuickItem *page = _probe.page(u"patientProfileScreen"_s);
            const QPointF centre = page->mapToScene(QPointF(page->width() / 2, page->height() / 2));
            std::vector<double> frames = _probe.scrollFrames(centre, 120);
            std::sort(frames.begin(), frames.end());
            // The intervals are sorted, so the middle entry is the median and the next figure the
            // 90th percentile: of 120 intervals, entries 60 and 108, counted from 0. -1 stands for
            // no interval measured.
            report(u"profile.scrollFrame"_s, frames.empty() ? -1 : frames[frames.size() / 2]);
            report(u"profile.scrollFrameP90"_s, frames.empty() ? -1 : frames[frames.size() * 9 / 10]);
            report(u"profile.scrolledPx"_s, _probe.scrolledPx());
        }
        backToDashboard();
    }

    void history()
    {
        const QVariant patient = longPatient();
        report(u"history"_s,
            open(
                u"/patients/"_s + longPatientId + u"/history"_s, u"patientHistoryScreen"_s,
                [](QQuickItem *page) {
                    // The timeline holds visits, lab reports and invoices in one list, so it is
                    // complete only at the sum of the three.
                    return rowsOf(page, "timeline")
                        == ClinicShape::longVisits + ClinicShape::longLabReports + ClinicShape::longInvoices;
                },
                patient));
        backToDashboard();
    }

    void search(const ChildOptions &options)
    {
        (void)open(u"/patients/search"_s, u"searchScreen"_s, [](QQuickItem *) { return true; });
        QQuickItem *page = _probe.page(u"searchScreen"_s);
        QQuickItem *field = page ? page->findChild<QQuickItem *>(u"patientSearchField"_s) : nullptr;
        if (!field)
            qFatal("no search field");
        const auto type = [&](const QString &text, qint64 rows) {
            _probe.begin();
            field->setProperty("text", text);
            // Every match, or the first page of them where the list is read a page at a time.
            return _probe.waitShown(u"searchScreen"_s, [rows](QQuickItem *p) {
                // With 5000 matches either 5000 or 100 rows will do, with 40 only 40. Two texts
                // can both fill a first page, and the count is then the same for both, so the
                // quiet and settled tests of waitShown() matter as well.
                const qint64 shown = rowsOf(p, "results");
                return shown == rows || (rows > firstPage && shown == firstPage);
            });
        };
        report(u"searchA"_s, type(u"a"_s, options.searchA));
        report(u"searchAm"_s, type(u"am"_s, options.searchAm));
        backToDashboard();
    }

    void billing(int pass)
    {
        report(u"billing"_s, open(u"/billing"_s, u"billingScreen"_s, [](QQuickItem *page) {
            return rowsOf(page, "invoices") > 0;
        }));
        QQuickItem *page = _probe.page(u"billingScreen"_s);
        QAbstractItemModel *invoices = page ? pageModel(page, "invoices") : nullptr;
        QObject *view = page ? pageObjectWith(page, "changeStatus") : nullptr;
        const int row = invoices ? rowWithId(*invoices, invoiceToMark(pass)) : -1;
        if (!view || row < 0)
            qFatal("the invoice to mark is not in the billing list");
        const int statusRole = roleNamed(*invoices, "status");
        _probe.begin();
        QMetaObject::invokeMethod(view, "changeStatus", Q_ARG(int, row), Q_ARG(QString, u"paid"_s));
        report(u"markPaid"_s, _probe.waitShown(u"billingScreen"_s, [&](QQuickItem *) {
            // Looked up by id at each check, since the row may move when the status changes.
            const int at = rowWithId(*invoices, invoiceToMark(pass));
            return at >= 0 && invoices->data(invoices->index(at, 0), statusRole).toString() == u"paid"_s;
        }));
        backToDashboard();
    }

    /// A registration as the form's save makes it: the duplicate check, then the write.
    void savePatient(int pass)
    {
        const DateTime at = Clock::system().now();
        // The mobile number ends in the pass, padded to seven digits: pass 1 gives 03990000001 and
        // pass 2 gives 03990000002. Each pass so registers the same name with a new id and a new
        // number.
        Patient::Fields f { .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .fullName = savedPatientName,
            .mobile = u"0399%1"_s.arg(pass, 7, 10, QChar(u'0')),
            .createdAt = at,
            .updatedAt = at };
        bool saved = false;
        _probe.begin();
        auto saving = markWhenDone(
            _app.container().read(patientRegistrationProvider)->registerPatient(Patient(f)), &saved);
        report(u"savePatient"_s, _probe.waitUntil([&] { return saved; }));
        _probe.waitResponsive();
    }

    /// The rows a dialog's patient picker holds: its model's, or its list's.
    static qint64 pickerRows(QObject *form)
    {
        // The value may be a model or a plain list. A variant that holds no QObject gives null in
        // the cast, and a missing property ends up as 0 rows.
        const QVariant value = form->property("results");
        if (auto *model = qobject_cast<QAbstractItemModel *>(value.value<QObject *>()))
            return model->rowCount();
        return value.toList().size();
    }
    /// Every match shown, or the first page of them where the picker reads a page at a time.
    static bool pickerShows(QObject *form, qint64 rows)
    {
        const qint64 shown = pickerRows(form);
        return !form->property("searching").toBool()
            && (shown == rows || (rows > firstPage && shown == firstPage));
    }

    /// The create-invoice dialog's patient search, "a" typed into it.
    void invoicePicker(const ChildOptions &options)
    {
        (void)open(u"/billing"_s, u"billingScreen"_s, [](QQuickItem *page) { return rowsOf(page, "invoices") > 0; });
        QQuickItem *page = _probe.page(u"billingScreen"_s);
        QObject *view = page ? pageObjectWith(page, "openCreate") : nullptr;
        QObject *form = view ? view->property("dialog").value<QObject *>() : nullptr;
        if (!form)
            qFatal("no create-invoice dialog on the billing page");
        // The dialog is opened and left to come to rest before begin(), so the figure covers the
        // search alone.
        QMetaObject::invokeMethod(view, "openCreate");
        _probe.waitResponsive();
        _probe.begin();
        form->setProperty("searchText", u"a"_s);
        report(u"invoicePicker"_s,
            _probe.waitShown(u"billingScreen"_s, [&](QQuickItem *) { return pickerShows(form, options.searchA); }));
        form->setProperty("searchText", QString());
        form->setProperty("shown", false);
        backToDashboard();
    }

    /// The schedule dialog's patient search, "a" typed into it.
    void appointmentPicker(const ChildOptions &options)
    {
        (void)open(u"/appointments"_s, u"appointmentsScreen"_s, [](QQuickItem *) { return true; });
        QQuickItem *page = _probe.page(u"appointmentsScreen"_s);
        QObject *form = page ? page->findChild<QObject *>(u"appointmentDialogForm"_s) : nullptr;
        if (!form)
            qFatal("no schedule dialog on the appointments page");
        bool ready = false;
        // Connected before openNew is called, as the signal may come within that call. The form is
        // known here only as a QObject, so the signal is reached by its signature instead of a
        // member pointer.
        const QMetaObject::Connection readied
            = QObject::connect(form, SIGNAL(ready()), new ReadyFlag(&ready, form), SLOT(set()));
        QMetaObject::invokeMethod(form, "openNew");
        (void)_probe.waitUntil([&] { return ready; });
        // The flag is a local: after a timeout, a late signal would otherwise write to it once it
        // is gone.
        QObject::disconnect(readied);
        _probe.waitResponsive();
        _probe.begin();
        QMetaObject::invokeMethod(form, "typePatient", Q_ARG(QString, u"a"_s));
        report(u"appointmentPicker"_s, _probe.waitShown(u"appointmentsScreen"_s, [&](QQuickItem *) {
            return pickerShows(form, options.searchA);
        }));
        QMetaObject::invokeMethod(form, "typePatient", Q_ARG(QString, QString()));
        QMetaObject::invokeMethod(form, "close");
        backToDashboard();
    }

    /// The reports as they open (this month), then over the widest range the picker offers.
    void reports()
    {
        const auto viewOf = [](QQuickItem *page) -> ReportsView * {
            for (QObject *object : ScreenProbe::pageObjects(page)) {
                if (auto *view = qobject_cast<ReportsView *>(object))
                    return view;
            }
            return nullptr;
        };
        report(u"reports"_s, open(u"/reports"_s, u"reportsScreen"_s, [&](QQuickItem *page) {
            const ReportsView *view = viewOf(page);
            return view && view->hasFigures();
        }));
        ReportsView *view = viewOf(_probe.page(u"reportsScreen"_s));
        if (!view)
            qFatal("no reports view");
        const auto [first, last] = ReportsView::pickerBounds(QDate::currentDate());
        // Written as the range text is expected to begin. The wait adds a space, so the whole date
        // has to match: "1 Jan 2020 " for a first day of 1 January 2020. Until then the view still
        // shows its former range.
        const QString firstDay = QLocale(QLocale::English, QLocale::UnitedStates).toString(first, u"d MMM yyyy"_s);
        _probe.begin();
        view->setRange(first, last);
        report(u"reportsAllTime"_s, _probe.waitShown(u"reportsScreen"_s, [&](QQuickItem *) {
            return view->rangeText().startsWith(firstDay + u' ');
        }));
        backToDashboard();
    }

    void list(const QString &key, const QString &path, const QString &pageName)
    {
        // Nothing is asked of the rows, so the end rests on the quiet time and the loading flags
        // alone; an empty list passes too.
        report(key, open(path, pageName, [](QQuickItem *) { return true; }));
        backToDashboard();
    }

private:
    BenchApplication &_app;
    ScreenProbe &_probe;
};

int runChild(const ChildOptions &options)
{
    BenchApplication application(options.home);
    // Made after the application, so it is destroyed first, while the window it points to still
    // exists. The start figures count from the begin() below, not from the start of the process.
    ScreenProbe probe(application.window());
    probe.begin();
    const Shown firstFrame = probe.waitUntil([&] { return application.framed(); });
    report(u"start.firstFrame"_s, firstFrame.shownMs);
    // Restarted, so the dashboard's figure counts from the first frame on and does not include the
    // time before it.
    probe.begin();
    report(u"dashboard"_s, probe.waitUntil([&] { return application.figuresShown(); }));
    ScreenProbe::idle(1500);
    report(u"memory.start"_s, residentMiB());

    ScreenRun run(application, probe);
    for (int pass = 1; pass <= options.passes; ++pass) {
        // Marks the pass that the "@" lines after it belong to; pass 0 further down heads the
        // closing memory figures.
        std::printf("# pass %d\n", pass);
        run.profile(pass == 1);
        run.history();
        run.search(options);
        run.billing(pass);
        run.list(u"appointments"_s, u"/appointments"_s, u"appointmentsScreen"_s);
        run.list(u"labReports"_s, u"/lab-reports"_s, u"labReportsScreen"_s);
        run.list(u"medicines"_s, u"/medicines"_s, u"medicineManagementScreen"_s);
        run.savePatient(pass);
        if (!options.skipped.contains(u"invoicePicker"_s))
            run.invoicePicker(options);
        if (!options.skipped.contains(u"appointmentPicker"_s))
            run.appointmentPicker(options);
        if (!options.skipped.contains(u"reports"_s))
            run.reports();
    }
    std::printf("# pass 0\n");
    // As at the start: the application's own release follows a page's leaving by a moment.
    ScreenProbe::idle(1500);
    report(u"memory.afterPasses"_s, residentMiB());
    // Leftovers go before memory is read again: JavaScript garbage, objects waiting after
    // deleteLater(), and then free heap memory, which malloc_trim() hands back to the system. The
    // drop from memory.afterPasses to memory.afterTrim shows how much these held.
    application.engine().collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ScreenProbe::idle(300);
    malloc_trim(0);
    report(u"memory.afterTrim"_s, residentMiB());
    report(u"memory.highWater"_s, residentMiB("VmHWM:"));
    return 0;
}

} // namespace

// ---- the driver: fills, runs the processes in turns, writes the figures -------------------

int runDriver(const QStringList &arguments);

// One program in two roles: with --child it runs the application and measures it, otherwise it is
// the driver. The child needs a QApplication, as it shows a window; the driver gets by with a
// QCoreApplication.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const qsizetype at = arguments.indexOf(u"--child"_s); at > 0) {
        // The child measures the program's memory, so it starts as the program does.
        tovira::limitAllocatorHeaps();
        // Has to be set before the QApplication is constructed, which picks the platform plugin. A
        // platform given from outside is kept.
        qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        QApplication app(argc, argv);
        ChildOptions options;
        options.home = arguments.value(at + 1);
        options.scale = arguments.value(arguments.indexOf(u"--scale"_s) + 1).toInt();
        options.passes = options.scale == 1 ? 2 : 1;
        options.searchA = arguments.value(arguments.indexOf(u"--expect-a"_s) + 1).toLongLong();
        options.searchAm = arguments.value(arguments.indexOf(u"--expect-am"_s) + 1).toLongLong();
        // A comma list such as "reports,invoicePicker"; empty entries are dropped. Only the three
        // names tested in runChild() have an effect.
        if (const qsizetype skip = arguments.indexOf(u"--skip"_s); skip > 0)
            options.skipped = arguments.value(skip + 1).split(u',', Qt::SkipEmptyParts);
        return runChild(options);
    }
    QCoreApplication app(argc, argv);
    return runDriver(arguments);
}

#include "screens_bench.moc"
