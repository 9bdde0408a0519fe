/*
 * Drives the whole application window against a test backend and checks what it draws when records
 * change elsewhere, and when a request gets no answer. For pulled changes, a second clinic member
 * writes rows to the backend, syncRun() brings them into the local store, and the page has to
 * follow. For unanswered requests, a fault is queued on the session just before a button is
 * pressed, and the test then follows the sign of waiting, the message and the final state. The
 * window, its container, the second account and the recording printer are shared within a test, so
 * steps depend on their order. Cases in a table reuse one window and its data, and some start from
 * what an earlier one left.
 */
#include "app_window_fixture.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/settings/providers/clinic_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "features/sync/providers/sync_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "repositories/visit_repository.h"
#include "repositories/lab_report_repository.h"
#include "repositories/patient_repository.h"
#include "services/pdf/fake_print_service.h"
#include "services/pdf/print_service_provider.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// Every text drawn inside the item, its hidden parts left out.
QStringList drawnTextsUnder(QQuickItem *top)
{
    // Walks the tree depth first, a parent's text before its children's, so texts come out in tree
    // order and not by position on screen. A null item gives an empty list, which lets callers
    // pass in the result of a lookup that found nothing.
    QStringList texts;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
        // An item's visibility in Qt Quick already takes in its ancestors', so a hidden item ends
        // the walk of its whole branch.
        if (!at->isVisible())
            return;
        // Read by property name, so labels, inputs and custom controls count alike. An item
        // without such a property gives an invalid variant and adds nothing, but its children are
        // still visited.
        const QVariant text = at->property("text");
        if (text.isValid() && !text.toString().isEmpty())
            texts.append(text.toString());
        for (QQuickItem *child : at->childItems())
            collect(child);
    };
    if (top)
        collect(top);
    return texts;
}

/// The application signed in as a clinic's owner while a second member of the clinic, on
/// another device, changes records on the backend; each change reaches this window through a
/// run of the synchronisation, as the regular timer would start one.
class PulledChanges : public test::SignedUpWindowFixture
{
protected:
    // The printer is built by its member initialiser, before this is called, and the fixture keeps
    // its own shared pointer: what the application prints through the provider can be read back
    // from the same object.
    void configure(ProviderContainer &c) override
    {
        c.overrideWithValue(printServiceProvider, std::shared_ptr<PrintService>(printer));
    }

    void signedUp() override
    {
        // The second member joins with the invite code of the clinic this window has cached, so
        // both accounts belong to one clinic and rows written by one can reach the other.
        const std::optional<Clinic> cached = valueOf(currentClinicProvider);
        ASSERT_TRUE(cached);
        other = session.backend->joinClinic(cached->fields().inviteCode);
        // An empty token means that joining failed; stopping here keeps the later requests from
        // being blamed for it.
        ASSERT_FALSE(other.accessToken.isEmpty());
        // The sign-in's own run, out of the way.
        ASSERT_TRUE(test::waitUntil([&] { return controller().state() != SyncPhase::syncing; }, 30000));
    }

    [[nodiscard]] SyncStateNotifier &controller() const { return *container->read(syncControllerProvider); }
    /// One whole run: what this device has is pushed, what the other one changed is pulled.
    void syncRun()
    {
        // A run already under way may have read the tables before the other member's change, so it
        // is left to finish and a new one is started.
        ASSERT_TRUE(test::waitUntil([&] { return controller().state() != SyncPhase::syncing; }, 30000));
        // Blocks the test until the coroutine is done while an event loop keeps turning, so
        // network replies and redraws are handled meanwhile.
        QCoro::waitFor(controller().syncNow());
        // A phase other than idle means the run did not succeed; without this check a test would
        // go on to compare the screen with data that was not pulled.
        ASSERT_EQ(controller().state(), SyncPhase::idle) << controller().lastFailure().toStdString();
    }

    /// A request of the other member; the test fails unless the backend took it.
    void onOtherDevice(const QByteArray &method, const QString &path, const QJsonValue &body)
    {
        // Goes straight to the REST interface under the second member's account, past this
        // window's local store. The path may carry a filter: "patients?id=eq.7" becomes
        // "/rest/v1/patients?id=eq.7", which limits a PATCH to that row.
        const auto reply = session.backend->rest(method, u"/rest/v1/"_s + path, body, &other);
        ASSERT_TRUE(reply.status >= 200 && reply.status < 300)
            << reply.status << " " << reply.body.toStdString();
    }
    QString insertPatient(const QString &name)
    {
        // The id is made here and sent with the row, so it can be returned for filters and page
        // locations without reading the reply.
        const QString id = test::StandinClient::newId();
        // The asserts sit in onOtherDevice() because a fatal gtest assert needs a void function. A
        // refused insert marks the test failed there, while this method still returns its id.
        onOtherDevice("POST", u"patients"_s,
            QJsonObject { { u"id"_s, id }, { u"full_name"_s, name }, { u"mobile"_s, u"03001234567"_s } });
        return id;
    }

    QQuickItem *shown(const QString &name) const { return shownItem(name); }
    [[nodiscard]] QStringList drawnUnder(const QString &name) const { return drawnTextsUnder(shown(name)); }
    [[nodiscard]] QString drawn(const QString &name) const
    {
        // A missing item gives "<not shown>" and not an empty string, so failure messages tell the
        // two apart, and a check for an empty text holds only for an item that is there.
        QQuickItem *found = shown(name);
        return found ? found->property("text").toString() : u"<not shown>"_s;
    }
    /// The drawn texts of every shown item of that name, top to bottom.
    [[nodiscard]] QStringList drawnAll(const QString &name) const
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (at->objectName() == name)
                found.append(at);
            for (QQuickItem *child : at->childItems())
                collect(child);
        };
        collect(window->contentItem());
        // Tree order need not be the order on screen, as a list may create or reuse its rows in
        // another one, so the items are sorted by their y in the scene. Items at the same height
        // have no fixed order among themselves.
        std::sort(found.begin(), found.end(),
            [](QQuickItem *a, QQuickItem *b) { return a->mapToScene({}).y() < b->mapToScene({}).y(); });
        QStringList texts;
        for (QQuickItem *at : found)
            texts.append(at->property("text").toString());
        return texts;
    }
    bool drawsSoon(const QString &name, const QString &text)
    {
        // The lookup is part of the condition, so a label that is replaced by a new item during a
        // redraw is still found.
        return test::waitUntil([&] { return drawn(name) == text; });
    }
    void openPage(const QString &location, const QString &screen)
    {
        // Three stages: ask for the page, wait until its root item is found, then wait for the
        // window to settle. A click during a transition could miss an item that is still moving to
        // its place.
        AppServices::instance()->go(location);
        ASSERT_TRUE(test::waitUntil([&] { return shown(screen) != nullptr; })) << screen.toStdString();
        ASSERT_TRUE(test::waitForRest(window)) << screen.toStdString();
    }
    /// Types into the labelled field's own input.
    void type(const QString &field, const QString &text)
    {
        SCOPED_TRACE(field.toStdString());
        // A composite field keeps its editor under its own name plus "Input": for
        // "patientSearchField" that is "patientSearchFieldInput". If no such item is shown, the
        // named item itself is typed into.
        QQuickItem *input = shown(field + u"Input"_s);
        typeInto(input ? input : shown(field), text);
    }
    /// With TOVIRA_SCREEN_SHOTS set, saves what the window draws under that folder, light and
    /// dark, wide and narrow; the window is then as it was. A window with a spinner turning is
    /// never at rest: each shot then waits for a frame at the new size.
    void grab(const QString &name, bool spinning = false) const
    {
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        // An unset or empty variable ends the call here, so ordinary runs neither resize the
        // window nor switch the theme.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const auto resize = [&](QSize to) {
            window->resize(to);
            // The window takes its new size some time after the request, so the content's size is
            // awaited first; a picture taken at once could hold the old layout.
            EXPECT_TRUE(test::waitUntil([&] { return window->contentItem()->size().toSize() == to; }));
            EXPECT_TRUE(spinning ? test::waitForFrame(window) : test::waitForRest(window));
        };
        const QSize size = window->size();
        for (const bool dark : { false, true }) {
            AppServices::instance()->setDarkTheme(dark);
            for (const QSize &shot : { QSize(1366, 800), QSize(800, 720) }) {
                resize(shot);
                // The name and the theme go in with one arg() call, so a percent sign in the name
                // is not taken for a later place. Two themes by two sizes make four files, such as
                // pulled-lab-summary-dark-800x720.png.
                const QString file = u"%1-%2-%3x%4.png"_s.arg(name, dark ? u"dark"_s : u"light"_s)
                                         .arg(shot.width())
                                         .arg(shot.height());
                EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(file)));
            }
        }
        // The loops end on the dark theme at the narrow size. The light theme and the size saved
        // above are set again, so later steps click in the layout they were written for.
        AppServices::instance()->setDarkTheme(false);
        resize(size);
    }
    static QString pdfText(const QByteArray &pdf)
    {
        QProcess pdftotext;
        // The two dashes make the tool read the PDF from standard input and write its text to
        // standard output, so no temporary file is needed.
        pdftotext.start(u"pdftotext"_s, { u"-"_s, u"-"_s });
        pdftotext.write(pdf);
        // The end of input tells pdftotext that the document is complete; with the channel left
        // open it would keep waiting for more.
        pdftotext.closeWriteChannel();
        pdftotext.waitForFinished();
        // If the tool cannot be started, nothing is read and the text is empty, which
        // expectPrintedInOrder() then reports as texts not found.
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }
    /// Prints on A4 through the print button and the paper choice; the texts print in that order.
    void expectPrintedInOrder(const QString &printButton, const QStringList &texts)
    {
        ASSERT_TRUE(test::waitUntil([&] { return shown(printButton) != nullptr; }));
        click(shown(printButton));
        ASSERT_TRUE(test::waitUntil([&] { return shown(u"choiceDialogOption0"_s) != nullptr; }));
        ASSERT_TRUE(test::waitForRest(window));
        click(shown(u"choiceDialogOption0"_s)); // A4
        // Printing ends some time after the click, so the recorded call is awaited. The wait is
        // for a count of exactly one and the first call is read, which fits one print per test.
        ASSERT_TRUE(test::waitUntil([&] { return printer->calls().size() == 1; }, 30000));
        const QString printed = pdfText(printer->calls().front().pdf);
        const QList<qsizetype> at = positions(printed, texts);
        // Missing texts are ruled out before the order is looked at: a -1 at the front, as in -1,
        // 40, 90, would pass for sorted.
        ASSERT_FALSE(at.contains(-1)) << printed.toStdString();
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << printed.toStdString();
    }
    /// Where each text first occurs in the printed text; -1 for one not printed.
    static QList<qsizetype> positions(const QString &printed, const QStringList &texts)
    {
        QList<qsizetype> at;
        // The search starts from the top for each text, so a name must not occur in what is
        // printed above the lines. Positions such as 120, 164, 210 then mean that the order was
        // kept.
        for (const QString &text : texts)
            at.append(printed.indexOf(text));
        return at;
    }

    std::shared_ptr<FakePrintService> printer = std::make_shared<FakePrintService>();
    // Filled in by signedUp(); it is the identity behind the second member's requests, and its
    // user id picks that member's profile row.
    test::Account other;
};

TEST_F(PulledChanges, TheProfileAndTheHistoryShowWhatWasPulledSince)
{
    // The patient is inserted and pulled first, so the local store knows it when a report is
    // created for it.
    const QString patientId = insertPatient(u"Amina Khan"_s);
    syncRun();
    const QString reportId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const DateTime now = Clock::system().now();
    // This report starts on this device, through the repository, and is pushed by the run below.
    // Without that run the backend would have no row for the other member's PATCH to match.
    wait(container->read(labReportRepositoryProvider)
             ->createReport(LabReport({ .id = reportId,
                                .patientId = patientId,
                                .reportType = u"CBC"_s,
                                .summary = u"Haemoglobin low"_s,
                                .createdAt = now,
                                .updatedAt = now }),
                 clinicId, std::nullopt));
    syncRun();

    openPage(u"/patients/"_s + patientId, u"patientProfileScreen"_s);
    ASSERT_TRUE(drawsSoon(u"labTileSummary0"_s, u"Haemoglobin low"_s))
        << drawn(u"labTileSummary0"_s).toStdString();

    // Every value of the tile follows its row: type, summary (an emptied one reads "No summary")
    // and status.
    struct Case
    {
        const char *what;
        QJsonObject change;
        QString type, summary, status;
    };
    // The cases work on one report, so their changes add up: the third sends no status and still
    // expects "ready", which the second stored. A JSON null clears the column, whereas a key left
    // out keeps its value.
    const QList<Case> cases {
        { "summary edited", { { u"summary"_s, u"Haemoglobin normal"_s } }, u"CBC"_s, u"Haemoglobin normal"_s,
            u"pending"_s },
        { "summary emptied, status changed",
            { { u"summary"_s, QJsonValue::Null }, { u"status"_s, u"ready"_s } }, u"CBC"_s, u"No summary"_s,
            u"ready"_s },
        { "type and summary", { { u"report_type"_s, u"LFT"_s }, { u"summary"_s, u"ALT raised"_s } }, u"LFT"_s,
            u"ALT raised"_s, u"ready"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        onOtherDevice("PATCH", u"lab_reports?id=eq."_s + reportId, c.change);
        syncRun();
        // The summary changes in each of the cases, so it is the value waited for; type and status
        // belong to the same row and are read once after it.
        EXPECT_TRUE(drawsSoon(u"labTileSummary0"_s, c.summary)) << drawn(u"labTileSummary0"_s).toStdString();
        EXPECT_EQ(drawn(u"labTileTitle0"_s), c.type);
        EXPECT_EQ(shown(u"labTileStatus0"_s)->property("status").toString(), c.status);
    }
    grab(u"pulled-lab-summary"_s);

    // The history, opened from the profile, and the profile below it both follow a rename.
    click(shown(u"profileFullHistory"_s));
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"patientHistoryScreen"_s) != nullptr; }));
    ASSERT_TRUE(drawsSoon(u"appBarTitle"_s, u"History — Amina Khan"_s))
        << drawn(u"appBarTitle"_s).toStdString();
    onOtherDevice(
        "PATCH", u"patients?id=eq."_s + patientId, QJsonObject { { u"full_name"_s, u"Amina Bibi"_s } });
    syncRun();
    EXPECT_TRUE(drawsSoon(u"appBarTitle"_s, u"History — Amina Bibi"_s))
        << drawn(u"appBarTitle"_s).toStdString();
    grab(u"pulled-history-title"_s);
    click(shown(u"appBarBack"_s));
    // The name is then read from the profile, which lay covered when the pull came in; a page that
    // refreshed only while on top would still draw the old name.
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"patientHistoryScreen"_s) == nullptr; }));
    EXPECT_TRUE(drawsSoon(u"profileName"_s, u"Amina Bibi"_s)) << drawn(u"profileName"_s).toStdString();
}

TEST_F(PulledChanges, TheDashboardsFiguresAgreeWithItsPanelsAfterAPull)
{
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"statCard_Today's Visits"_s) != nullptr; }));
    const auto figure = [&](const QString &card) {
        // Cards are named after their titles and share the inner name statValue, so the search
        // starts at the card and not at the window, where it could give another card's figure.
        QQuickItem *at = shown(u"statCard_"_s + card);
        QQuickItem *value = at ? test::QuickFixture::findIn(at, u"statValue"_s) : nullptr;
        return value ? value->property("text").toString() : u"<not shown>"_s;
    };
    // Zero is awaited before the pull, so the later 3 is known to come from the pulled visits.
    ASSERT_TRUE(test::waitUntil([&] { return figure(u"Today's Visits"_s) == u"0"_s; }));
    // The item is kept for the rest of the test, so the chart has to stay the same object through
    // the redraw.
    QQuickItem *trend = shown(u"trendChart"_s);
    ASSERT_NE(trend, nullptr);
    const auto trendMessage = [&]() -> QString {
        QQuickItem *message = test::QuickFixture::findIn(trend, u"panelMessage"_s);
        // A message that is missing or hidden reads as empty, so an empty result means that the
        // panel shows no notice.
        return message && message->isVisible() ? message->property("text").toString() : QString();
    };
    // Seeing the notice first gives the later empty reading its meaning: the notice went away
    // because appointments came in.
    ASSERT_EQ(trendMessage(), u"No appointments in this period."_s);

    const QString patientId = insertPatient(u"Amina Khan"_s);
    // No date is sent with the visits, yet the figure for today is expected to count the 3 of
    // them, so their date has to be filled in on the receiving side.
    QJsonArray visits;
    for (const QString &type : { u"Consultation"_s, u"Follow-up"_s, u"Consultation"_s })
        visits.append(QJsonObject { { u"id"_s, test::StandinClient::newId() }, { u"patient_id"_s, patientId },
            { u"visit_type"_s, type } });
    onOtherDevice("POST", u"visits"_s, visits);
    QJsonArray appointments;
    // The factor of 60 puts these 60 and 120 seconds from now, in UTC, so the trend gets two
    // appointments close to the present.
    for (int hours : { 1, 2 })
        appointments.append(
            QJsonObject { { u"id"_s, test::StandinClient::newId() }, { u"patient_id"_s, patientId },
                { u"scheduled_at"_s,
                    QDateTime::currentDateTimeUtc().addSecs(hours * 60).toString(Qt::ISODate) } });
    onOtherDevice("POST", u"appointments"_s, appointments);
    syncRun();

    EXPECT_TRUE(test::waitUntil([&] { return figure(u"Today's Visits"_s) == u"3"_s; }))
        << figure(u"Today's Visits"_s).toStdString();
    // The three visits share one patient, so counting patients through their visits would give 3
    // here. These figures are read without a wait because the visits figure has already followed
    // the pull.
    EXPECT_EQ(figure(u"Total Patients"_s), u"1"_s);
    EXPECT_EQ(figure(u"New Today"_s), u"1"_s);
    EXPECT_TRUE(test::waitUntil([&] { return trendMessage().isEmpty(); })) << trendMessage().toStdString();
    grab(u"pulled-dashboard-figures"_s);
}

TEST_F(PulledChanges, AnInvoicesLinesPrintInTheOrderTheyWereEntered)
{
    const QString patientId = insertPatient(u"Amina Khan"_s);
    const QString invoiceId = test::StandinClient::newId();
    onOtherDevice("POST", u"invoices"_s,
        QJsonObject { { u"id"_s, invoiceId }, { u"patient_id"_s, patientId }, { u"total_amount"_s, 1500 } });
    // One insert, as a push of a new invoice sends its lines; names and ids in no order of their own.
    const QStringList entered { u"Zinc syrup"_s, u"Consultation"_s, u"Nebulisation"_s, u"Blood test"_s,
        u"Dressing"_s, u"ECG"_s, u"Injection"_s, u"X-ray"_s };
    // The lines carry no position or time, so the array's order is the one sign of how they were
    // entered. Zinc syrup comes first and Blood test fourth, so a sort by name would be noticed.
    QJsonArray lines;
    for (const QString &name : entered)
        lines.append(QJsonObject { { u"id"_s, test::StandinClient::newId() }, { u"invoice_id"_s, invoiceId },
            { u"item_name"_s, name }, { u"quantity"_s, 1 }, { u"unit_price"_s, 100 } });
    onOtherDevice("POST", u"invoice_items"_s, lines);
    syncRun();

    openPage(u"/billing"_s, u"billingScreen"_s);
    // The printed text is what gets compared, so the order has to survive the insert, the pull,
    // the local store and the layout of the page.
    expectPrintedInOrder(u"invoicePrint"_s, entered);
}

TEST_F(PulledChanges, APrescriptionsLinesPrintInTheOrderTheyWereEntered)
{
    const QString patientId = insertPatient(u"Amina Khan"_s);
    const QString visitId = test::StandinClient::newId();
    // Written from the outside in: the lines name the prescription, and the prescription names the
    // visit and the patient, so a row is there before another refers to it.
    onOtherDevice("POST", u"visits"_s, QJsonObject { { u"id"_s, visitId }, { u"patient_id"_s, patientId } });
    const QString prescriptionId = test::StandinClient::newId();
    onOtherDevice("POST", u"prescriptions"_s,
        QJsonObject { { u"id"_s, prescriptionId }, { u"visit_id"_s, visitId }, { u"patient_id"_s, patientId },
            { u"prescription_date"_s, QDateTime::currentDateTime().toString(Qt::ISODate) } });
    // Neither sorted nor the reverse of a sorted list: ordering by name would put Augmentin ahead
    // of Zyrtec, and reading the lines backwards would start with Omeprazole.
    const QStringList entered { u"Zyrtec"_s, u"Augmentin"_s, u"Panadol"_s, u"Flagyl"_s, u"Brufen"_s,
        u"Omeprazole"_s };
    QJsonArray lines;
    for (const QString &name : entered)
        lines.append(
            QJsonObject { { u"id"_s, test::StandinClient::newId() }, { u"prescription_id"_s, prescriptionId },
                { u"medicine_name_snapshot"_s, name }, { u"dosage"_s, u"1 tab"_s } });
    onOtherDevice("POST", u"prescription_items"_s, lines);
    syncRun();

    openPage(u"/patients/"_s + patientId, u"patientProfileScreen"_s);
    // The number in the button's name is the visit's place on the profile, counted from 0. This
    // patient has one visit, so the prescription behind it is the one made above.
    expectPrintedInOrder(u"visitPrint0"_s, entered);
}

// A row already on screen changes on the other device: every list draws the pulled value in its
// place, and the value it replaced is gone.
TEST_F(PulledChanges, EveryListDrawsAPulledChangeToARowItShows)
{
    const QString patientId = insertPatient(u"Amina Khan"_s);
    const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
    const QString doctorId = test::StandinClient::newId();
    onOtherDevice("POST", u"doctors"_s,
        QJsonObject { { u"id"_s, doctorId }, { u"full_name"_s, u"Hina Malik"_s },
            { u"specialization"_s, u"Cardiology"_s } });
    // Two medicines on either side of the threshold of 10: one with 50 in stock, used by the
    // searches, and one with 2, which raises the low-stock alert. The later edits to 38 and 21
    // keep the first one above its threshold.
    const QString medicineId = test::StandinClient::newId();
    const QString lowMedicineId = test::StandinClient::newId();
    onOtherDevice("POST", u"medicines"_s,
        QJsonArray { QJsonObject { { u"id"_s, medicineId }, { u"medicine_name"_s, u"Calpol"_s },
                         { u"stock_quantity"_s, 50 }, { u"low_stock_threshold"_s, 10 } },
            QJsonObject { { u"id"_s, lowMedicineId }, { u"medicine_name"_s, u"Zyrtec"_s },
                { u"stock_quantity"_s, 2 }, { u"low_stock_threshold"_s, 10 } } });
    const QString expenseId = test::StandinClient::newId();
    onOtherDevice("POST", u"expenses"_s,
        QJsonObject { { u"id"_s, expenseId }, { u"category"_s, u"Rent"_s }, { u"amount"_s, 4000 },
            { u"expense_date"_s, now }, { u"description"_s, u"March rent"_s } });
    const QString appointmentId = test::StandinClient::newId();
    onOtherDevice("POST", u"appointments"_s,
        QJsonObject { { u"id"_s, appointmentId }, { u"patient_id"_s, patientId },
            { u"scheduled_at"_s, QDateTime::currentDateTimeUtc().addSecs(30 * 60).toString(Qt::ISODate) },
            { u"reason"_s, u"Fever"_s } });
    const QString invoiceId = test::StandinClient::newId();
    onOtherDevice("POST", u"invoices"_s,
        QJsonObject { { u"id"_s, invoiceId }, { u"patient_id"_s, patientId }, { u"total_amount"_s, 1500 } });
    const QString reportId = test::StandinClient::newId();
    onOtherDevice("POST", u"lab_reports"_s,
        QJsonObject { { u"id"_s, reportId }, { u"patient_id"_s, patientId }, { u"report_type"_s, u"CBC"_s },
            { u"summary"_s, u"Haemoglobin low"_s } });
    const QString dispenseId = test::StandinClient::newId();
    onOtherDevice("POST", u"medicine_dispenses"_s,
        QJsonObject { { u"id"_s, dispenseId }, { u"medicine_id"_s, medicineId },
            { u"medicine_name_snapshot"_s, u"Calpol"_s }, { u"quantity_dispensed"_s, 3 },
            { u"dispensed_at"_s, now } });
    const QString visitId = test::StandinClient::newId();
    onOtherDevice("POST", u"visits"_s,
        QJsonObject { { u"id"_s, visitId }, { u"patient_id"_s, patientId },
            { u"diagnosis"_s, u"Viral fever"_s } });
    const QString prescriptionId = test::StandinClient::newId();
    onOtherDevice("POST", u"prescriptions"_s,
        QJsonObject { { u"id"_s, prescriptionId }, { u"visit_id"_s, visitId }, { u"patient_id"_s, patientId },
            { u"prescription_date"_s, now } });
    const QString lineId = test::StandinClient::newId();
    onOtherDevice("POST", u"prescription_items"_s,
        QJsonObject { { u"id"_s, lineId }, { u"prescription_id"_s, prescriptionId },
            { u"medicine_name_snapshot"_s, u"Panadol"_s }, { u"dosage"_s, u"1 tab"_s } });
    // Gives the staff card a known name to start from; the row itself exists since the member
    // joined in signedUp().
    onOtherDevice("PATCH", u"profiles?id=eq."_s + other.userId, QJsonObject { { u"full_name"_s, u"Bilal Ahmed"_s } });
    // One run brings in the whole set, so the pages below open on stored rows and the runs in the
    // loop carry single changes.
    syncRun();

    // One entry drives one pass of the loop: open the location, prepare, see `before` inside
    // `list`, send `change` to `path`, synchronise, see `after` in its place.
    struct Case
    {
        const char *what;
        QString location, screen;
        /// What the page needs before the row is shown: a search typed, a tab chosen.
        std::function<void()> prepare;
        QString list;
        QString path;
        QJsonObject change;
        QString before, after;
        /// Figures and staff read once as the page opens: the change shows when it opens again.
        bool readOnOpen = false;
    };
    // The term matches the patient under each name used below, as they all begin with Amina, so
    // the row stays among the results through the renames.
    const auto search = [&] { type(u"patientSearchField"_s, u"Amina"_s); };
    const auto alertsTab = [&] { click(shown(u"tabAlerts"_s)); };
    // Finds the medicine that was inserted as Calpol. It bears this name once the "medicines" case
    // has run, so that case has to stay ahead of the searches for it.
    const auto searchMedicine = [&] { type(u"pharmacySearch"_s, u"Brufen"_s); };
    // The tab is picked by its place, counted from 0, so adding or moving a tab on the reports
    // page may mean changing the 5.
    const auto expensesTab = [&] { shown(u"reportsTabs"_s)->setProperty("currentIndex", 5); };
    // The builder of a prescription for the pulled visit, its medicine search typed.
    const auto builderSearch = [&] {
        // The builder's route takes the patient and the visit as objects, not as ids, so both are
        // first read from the local repositories, where the pull has put them.
        const std::optional<Patient> patient
            = wait(container->read(patientRepositoryProvider)->getPatientById(patientId, clinicId));
        ASSERT_TRUE(patient.has_value());
        const QList<Visit> visits
            = wait(container->read(visitRepositoryProvider)->watchVisitsForPatient(patientId, clinicId).first());
        ASSERT_FALSE(visits.isEmpty());
        // Navigates directly because openPage() has no way to pass arguments along with the
        // location.
        AppServices::instance()->go(u"/patients/"_s + patientId + u"/prescription"_s,
            QVariantMap { { u"patient"_s, QVariant::fromValue(*patient) },
                { u"visit"_s, QVariant::fromValue(visits.first()) } });
        ASSERT_TRUE(test::waitUntil([&] { return shown(u"rxSearch"_s) != nullptr; }));
        ASSERT_TRUE(test::waitForRest(window));
        type(u"rxSearch"_s, u"Brufen"_s);
    };
    // A dialog opened from its page's button, its patient search typed.
    const auto dialogSearch = [&](QString button, QString field) {
        // The two names are captured by value: the returned function runs in the loop further
        // down, when this call and its parameters are gone.
        return [this, button, field] {
            click(shown(button));
            ASSERT_TRUE(test::waitUntil([&] { return shown(field) != nullptr; }));
            ASSERT_TRUE(test::waitForRest(window));
            type(field, u"Amina"_s);
        };
    };
    // The order matters, since cases share rows and start from the value an earlier one left. The
    // patient goes from Khan to Bibi, Rauf, Aslam, Noor, Shah and Riaz, the stock from 50 to 38 to
    // 21, the expense from Rent to Utilities to Salaries. A case put in between has to take the
    // current value as its `before`, and the next one on that row has to start from its `after`.
    const QList<Case> cases {
        { "patients found by a search", u"/patients/search"_s, u"searchScreen"_s, search, u"patientSearchList"_s,
            u"patients?id=eq."_s + patientId, { { u"full_name"_s, u"Amina Bibi"_s } }, u"Amina Khan"_s,
            u"Amina Bibi"_s },
        { "doctors", u"/doctors"_s, u"doctorsScreen"_s, {}, u"doctorsList"_s, u"doctors?id=eq."_s + doctorId,
            { { u"specialization"_s, u"Neurology"_s } }, u"Cardiology"_s, u"Neurology"_s },
        { "medicines", u"/medicines"_s, u"medicineManagementScreen"_s, {}, u"medicinesList"_s,
            u"medicines?id=eq."_s + medicineId, { { u"medicine_name"_s, u"Brufen"_s } }, u"Calpol"_s,
            u"Brufen"_s },
        { "expenses", u"/expenses"_s, u"expensesScreen"_s, {}, u"expensesList"_s,
            u"expenses?id=eq."_s + expenseId, { { u"category"_s, u"Utilities"_s } }, u"Rent"_s, u"Utilities"_s },
        { "appointments", u"/appointments"_s, u"appointmentsScreen"_s, {}, u"appointmentsList"_s,
            u"appointments?id=eq."_s + appointmentId, { { u"reason"_s, u"Cough"_s } }, u"Fever"_s, u"Cough"_s },
        { "invoices", u"/billing"_s, u"billingScreen"_s, {}, u"invoiceList"_s, u"invoices?id=eq."_s + invoiceId,
            { { u"total_amount"_s, 2750 } }, u"1,500"_s, u"2,750"_s },
        { "lab reports", u"/lab-reports"_s, u"labReportsScreen"_s, {}, u"labReportsList"_s,
            u"lab_reports?id=eq."_s + reportId, { { u"summary"_s, u"Haemoglobin normal"_s } },
            u"Haemoglobin low"_s, u"Haemoglobin normal"_s },
        { "recent dispenses", u"/pharmacy/dispense"_s, u"pharmacyDispenseScreen"_s, {}, u"pharmacyRecentList"_s,
            u"medicine_dispenses?id=eq."_s + dispenseId, { { u"quantity_dispensed"_s, 7 } }, u"× 3"_s,
            u"× 7"_s },
        { "medicines found on the dispense page", u"/pharmacy/dispense"_s, u"pharmacyDispenseScreen"_s,
            searchMedicine, u"pharmacyResults"_s, u"medicines?id=eq."_s + medicineId,
            { { u"stock_quantity"_s, 38 } }, u"50"_s, u"38"_s },
        { "alerts", u"/notifications"_s, u"notificationsScreen"_s, alertsTab, u"feedAlerts"_s,
            u"medicines?id=eq."_s + lowMedicineId, { { u"medicine_name"_s, u"Cetirizine"_s } },
            u"Low stock — Zyrtec"_s, u"Low stock — Cetirizine"_s },
        { "today's appointments on the dashboard", u"/dashboard"_s, u"dashboardScreen"_s, {},
            u"todayAppointmentsPanel"_s, u"patients?id=eq."_s + patientId, { { u"full_name"_s, u"Amina Rauf"_s } },
            u"Amina Bibi"_s, u"Amina Rauf"_s },
        { "recent patients on the dashboard", u"/dashboard"_s, u"dashboardScreen"_s, {},
            u"recentPatientsPanel"_s, u"patients?id=eq."_s + patientId, { { u"full_name"_s, u"Amina Aslam"_s } },
            u"Amina Rauf"_s, u"Amina Aslam"_s },
        { "pharmacy stock on the dashboard", u"/dashboard"_s, u"dashboardScreen"_s, {}, u"pharmacyStockPanel"_s,
            u"medicines?id=eq."_s + lowMedicineId, { { u"medicine_name"_s, u"Levocet"_s } }, u"Cetirizine"_s,
            u"Levocet"_s },
        { "the profile's visits", u"/patients/"_s + patientId, u"patientProfileScreen"_s, {},
            u"patientProfileScreen"_s, u"visits?id=eq."_s + visitId, { { u"diagnosis"_s, u"Dengue"_s } },
            u"Viral fever"_s, u"Dengue"_s },
        { "the profile's prescription lines", u"/patients/"_s + patientId, u"patientProfileScreen"_s, {},
            u"patientProfileScreen"_s, u"prescription_items?id=eq."_s + lineId,
            { { u"medicine_name_snapshot"_s, u"Augmentin"_s } }, u"Panadol"_s, u"Augmentin"_s },
        { "expenses by category in the reports", u"/reports"_s, u"reportsScreen"_s, expensesTab,
            u"reportsByCategory"_s, u"expenses?id=eq."_s + expenseId, { { u"category"_s, u"Salaries"_s } },
            u"Utilities"_s, u"Salaries"_s, true },
        { "the clinic's staff", u"/settings"_s, u"settingsScreen"_s, {}, u"staffCard"_s,
            u"profiles?id=eq."_s + other.userId, { { u"full_name"_s, u"Bilal Hussain"_s } }, u"Bilal Ahmed"_s,
            u"Bilal Hussain"_s, true },
        { "patients found in the new-invoice dialog", u"/billing"_s, u"billingScreen"_s,
            dialogSearch(u"createInvoiceButton"_s, u"invoicePatientSearch"_s), u"invoicePatientResults"_s,
            u"patients?id=eq."_s + patientId, { { u"full_name"_s, u"Amina Noor"_s } }, u"Amina Aslam"_s,
            u"Amina Noor"_s },
        { "patients found in the schedule dialog", u"/appointments"_s, u"appointmentsScreen"_s,
            dialogSearch(u"scheduleAppointmentButton"_s, u"appointmentPatient"_s), u"appointmentResults"_s,
            u"patients?id=eq."_s + patientId, { { u"full_name"_s, u"Amina Shah"_s } }, u"Amina Noor"_s,
            u"Amina Shah"_s },
        { "medicines found in the prescription builder", u"/patients/"_s + patientId, u"patientProfileScreen"_s,
            builderSearch, u"rxResults"_s, u"medicines?id=eq."_s + medicineId, { { u"stock_quantity"_s, 21 } },
            u"In stock: 38"_s, u"In stock: 21"_s },
        { "patients found in the lab-report upload dialog", u"/lab-reports"_s, u"labReportsScreen"_s,
            dialogSearch(u"labUploadButton"_s, u"uploadPatientSearch"_s), u"uploadResults"_s,
            u"patients?id=eq."_s + patientId, { { u"full_name"_s, u"Amina Riaz"_s } }, u"Amina Shah"_s,
            u"Amina Riaz"_s },
    };
    // Looks for a part of a text, since a row may draw the value within a longer one. So `before`
    // must not occur inside `after` or in another text of the list, or the last check of the loop
    // fails.
    const auto has = [](const QStringList &texts, const QString &text) {
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(text); });
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        openPage(c.location, c.screen);
        if (c.prepare)
            c.prepare();
        // The old value has to be on screen before the change is sent; otherwise a page that
        // loaded late would draw the new value straight away and pass without having redrawn.
        EXPECT_TRUE(test::waitUntil([&] { return has(drawnUnder(c.list), c.before); }))
            << drawnUnder(c.list).join(u" | "_s).toStdString();
        onOtherDevice("PATCH", c.path, c.change);
        syncRun();
        if (c.readOnOpen) {
            // Gone for good, its reads released, before it opens again.
            const QPointer<QQuickItem> left = shown(c.screen);
            // The guarded pointer turns null when the page object is destroyed, not when it is
            // merely hidden. Notifications serves as the place to go because the cases marked
            // readOnOpen are on other pages.
            openPage(u"/notifications"_s, u"notificationsScreen"_s);
            ASSERT_TRUE(test::waitUntil([&] { return left.isNull(); }));
            ASSERT_TRUE(test::waitForFrame(window));
            openPage(c.location, c.screen);
            if (c.prepare)
                c.prepare();
        }
        EXPECT_TRUE(test::waitUntil([&] { return has(drawnUnder(c.list), c.after); }))
            << drawnUnder(c.list).join(u" | "_s).toStdString();
        // A new row drawn beside the old one would satisfy the check above; this one demands that
        // the old value was replaced.
        EXPECT_FALSE(has(drawnUnder(c.list), c.before)) << drawnUnder(c.list).join(u" | "_s).toStdString();
    }
}

/// The same window, for requests whose answers do not come.
using UnansweredRequests = PulledChanges;

// Compared as a whole with what is drawn, so a change of this wording in the application has to be
// made here too. It is also the default message of the table of cases further down.
const QString unanswered
    = u"The server did not answer: the change may not have reached it. This screen shows "
      u"what is stored once the server answers."_s;

// The backend stores the change but the connection breaks before its answer is in: the save is
// not called failed, and the screen ends showing what the backend stores.
TEST_F(UnansweredRequests, AProfileSaveWhoseAnswerNeverCameEndsShowingWhatIsStored)
{
    openPage(u"/settings"_s, u"settingsScreen"_s);
    ASSERT_TRUE(drawsSoon(u"profileName"_s, u"Sara Khan"_s)) << drawn(u"profileName"_s).toStdString();
    click(shown(u"profileTile"_s));
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"profileFullName"_s) != nullptr; }));
    ASSERT_TRUE(test::waitForRest(window));
    type(u"profileFullName"_s, u"Sara Begum"_s);
    // Set right before the press, so an earlier request cannot use it up. `executed` has the
    // backend carry out the PATCH before the connection drops, `times` of 1 leaves later requests
    // alone, and `user` keeps the second member's requests out of it.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s }, { u"kind"_s, u"drop"_s },
        { u"executed"_s, true }, { u"times"_s, 1 }, { u"user"_s, userId } });
    click(shown(u"profileDialogSave"_s));
    EXPECT_TRUE(drawsSoon(u"profileDialogError"_s, unanswered))
        << drawn(u"profileDialogError"_s).toStdString();
    grab(u"unanswered-profile-save"_s);
    click(shown(u"profileDialogCancel"_s));
    // Cancelling discards the form, so the new name on the page stands for a fresh read of the
    // profile and not for the text typed into the dialog.
    EXPECT_TRUE(drawsSoon(u"profileName"_s, u"Sara Begum"_s)) << drawn(u"profileName"_s).toStdString();
    grab(u"unanswered-profile-save-read-again"_s);
}

// The same for an admin's change that goes through the clinic's settings: a new invite code.
TEST_F(UnansweredRequests, AnInviteCodeRegeneratedWithoutAnAnswerEndsShowingTheStoredCode)
{
    openPage(u"/settings"_s, u"settingsScreen"_s);
    ASSERT_TRUE(test::waitUntil([&] { return !drawn(u"inviteCode"_s).isEmpty(); }));
    const QString before = drawn(u"inviteCode"_s);
    click(shown(u"regenerateInviteCode"_s));
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"confirmDialogConfirm"_s) != nullptr; }));
    ASSERT_TRUE(test::waitForRest(window));
    session.addFault({ { u"table"_s, u"clinics"_s }, { u"method"_s, u"PATCH"_s }, { u"kind"_s, u"drop"_s },
        { u"executed"_s, true }, { u"times"_s, 1 }, { u"user"_s, userId } });
    click(shown(u"confirmDialogConfirm"_s));
    EXPECT_TRUE(drawsSoon(u"snackBarText"_s, unanswered)) << drawn(u"snackBarText"_s).toStdString();
    // Asks the backend directly as the second member, so the expected code does not come from the
    // window under test.
    const auto stored = session.backend->rest(
        "GET", u"/rest/v1/clinics?select=invite_code&id=eq."_s + clinicId, {}, &other);
    const QString storedCode = stored.array().at(0).toObject().value(u"invite_code"_s).toString();
    // If the two codes were equal, the old one left on screen would pass the last check without a
    // new read having taken place.
    ASSERT_NE(storedCode, before) << "the backend made the change";
    EXPECT_TRUE(drawsSoon(u"inviteCode"_s, storedCode)) << drawn(u"inviteCode"_s).toStdString();
    grab(u"unanswered-invite-code"_s);
}

// The server takes the connection and never answers the sign-out: the dashboard shows that it
// waits, and the wait ends within the request's deadline with the network's message, still
// signed in.
TEST_F(UnansweredRequests, ASignOutTheServerNeverAnswersShowsItWaitsAndEndsWithinItsDeadline)
{
    ASSERT_TRUE(test::waitUntil([&] { return shown(u"dashboardLogout"_s) != nullptr; }));
    ASSERT_TRUE(test::waitForRest(window));
    // A hang differs from a drop: the connection stays open without an answer, so the client's own
    // timeout has to end the wait.
    session.addFault({ { u"path"_s, u"/auth/v1/logout"_s }, { u"kind"_s, u"hang"_s }, { u"times"_s, 1 } });
    QElapsedTimer waited;
    waited.start();
    click(shown(u"dashboardLogout"_s));
    // A short limit of its own, because the sign has to come with the press and not when the
    // request gives up.
    EXPECT_TRUE(test::waitUntil([&] { return shown(u"dashboardSigningOut"_s) != nullptr; }, 2000))
        << "nothing shows the wait";
    EXPECT_EQ(drawn(u"dashboardSigningOutText"_s), u"Signing out…"_s);
    grab(u"sign-out-waiting"_s, true);
    const QString unableToConnect = u"Unable to connect. Please check your internet connection."_s;
    // The 40 seconds merely bound the test. The real limit is checked below against the client's
    // configured timeout, with 3 seconds allowed for drawing and polling.
    ASSERT_TRUE(test::waitUntil([&] { return drawn(u"snackBarText"_s) == unableToConnect; }, 40000))
        << drawn(u"snackBarText"_s).toStdString();
    const qint64 deadlineMs = session.client().options().authTimeout.count();
    EXPECT_LE(waited.elapsed(), deadlineMs + 3000);
    // A failed sign-out has to leave the session usable: the sign of waiting is gone, the button
    // is back and the location has not changed.
    EXPECT_EQ(shown(u"dashboardSigningOut"_s), nullptr);
    EXPECT_NE(shown(u"dashboardLogout"_s), nullptr);
    EXPECT_EQ(root->router()->location(), u"/dashboard"_s);
    grab(u"sign-out-unanswered"_s);
}

/// The same window, its authentication requests giving up after a few seconds; table requests
/// keep their own deadline.
class UnansweredWaits : public PulledChanges
{
protected:
    void configure(ProviderContainer &c) override
    {
        // The base version has to run too, or the print service would no longer be replaced.
        PulledChanges::configure(c);
        test::StandinSession::shortDeadline(c, authDeadline);
    }
    void signedUp() override
    {
        // The base step creates the second account, and the rename needs its user id, so the order
        // cannot be turned round.
        PulledChanges::signedUp();
        // The other member, second in the staff list (Z to A).
        onOtherDevice("PATCH", u"profiles?id=eq."_s + other.userId, QJsonObject { { u"full_name"_s, u"Bilal Ahmed"_s } });
    }
    /// The named control of the other member's staff row.
    QQuickItem *otherMembers(const QString &control) const
    {
        // Staff rows repeat the same control names, so the row is first picked by the name drawn
        // in it and the control is then looked up inside. The result is null while that row is not
        // shown; the conditions below look it up afresh, as a redraw may replace the row.
        QList<QQuickItem *> rows;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *at) {
            if (!at->isVisible())
                return;
            if (at->objectName() == u"staffRow"_s)
                rows.append(at);
            for (QQuickItem *child : at->childItems())
                collect(child);
        };
        collect(window->contentItem());
        for (QQuickItem *row : rows) {
            QQuickItem *name = test::QuickFixture::findIn(row, u"staffName"_s);
            if (name && name->property("text").toString() == u"Bilal Ahmed"_s)
                return test::QuickFixture::findIn(row, control);
        }
        return nullptr;
    }
    void openSettingsWithStaff()
    {
        openPage(u"/settings"_s, u"settingsScreen"_s);
        // openPage() waits for the page's root item; the staff row and the invite code may be
        // filled in later, and the cases press controls that belong to both.
        ASSERT_TRUE(test::waitUntil([&] { return otherMembers(u"staffRole"_s) != nullptr; }));
        ASSERT_TRUE(test::waitUntil([&] { return !drawn(u"inviteCode"_s).isEmpty(); }));
        ASSERT_TRUE(test::waitForRest(window));
    }

    // Used both to set the deadline and to check it, so the two stay equal. With the allowance of
    // 3000 a wait may last up to 7000 ms.
    static constexpr std::chrono::milliseconds authDeadline { 4000 };
};

// The server takes each request and never answers: the action shows that it waits, its control
// takes no second press meanwhile, and the wait ends within the request's deadline with the
// sentence for a change that may not have reached the server (a password: the network's message).
TEST_F(UnansweredWaits, EveryChangeTheServerNeverAnswersShowsItWaitsAndEndsWithinItsDeadline)
{
    // Three deadlines are in play: the client's options for table requests and for authentication
    // requests, and the short one from configure(), which the saves of the user's own profile are
    // held to.
    const qint64 tableDeadlineMs = session.client().options().requestTimeout.count();
    const auto settings = [&] { openSettingsWithStaff(); };
    // False for an item that is not shown, so `!enabled(...)` alone would also hold for a control
    // that has vanished; the waiting conditions pair it with a second sign that has to be there.
    const auto enabled = [&](const QString &name) {
        QQuickItem *at = shown(name);
        return at && at->isEnabled();
    };
    // The loop uses the parts in turn: `reach` brings the page to the control, the fault is
    // queued, `start` sends the request, `waits` must soon hold, `message` must appear in the item
    // `messageAt`, and `ended` must hold at the end.
    struct Case
    {
        const char *what;
        std::function<void()> reach;
        QJsonObject fault;
        std::function<void()> start;
        std::function<bool()> waits;
        QString messageAt;
        qint64 deadlineMs;
        std::function<bool()> ended;
        /// Nothing of a password or a file's address is shown to be read again: these end with
        /// their own message.
        QString message = unanswered;
    };
    const QString unableToConnect = u"Unable to connect. Please check your internet connection."_s;
    const qint64 authRequestDeadlineMs = session.client().options().authTimeout.count();
    const QString patientId = insertPatient(u"Amina Khan"_s);
    // The row carries a file's path and name while no file is stored: the request for its address
    // is the one left hanging, so nothing is fetched.
    onOtherDevice("POST", u"lab_reports"_s,
        QJsonObject { { u"id"_s, test::StandinClient::newId() }, { u"patient_id"_s, patientId },
            { u"report_type"_s, u"CBC"_s },
            { u"file_path"_s, QString(clinicId + u"/"_s + patientId + u"/report_cbc.pdf"_s) },
            { u"file_name"_s, u"cbc.pdf"_s } });
    syncRun();
    // The cases run in one window and lean on their order: the two staff cases use the settings
    // page left open by the invite-code case, and the profile and dark-mode cases first close the
    // dialog left by the case before them.
    const QList<Case> cases {
        { "opening a lab report's file",
            [&] {
                openPage(u"/lab-reports"_s, u"labReportsScreen"_s);
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"labReportView0"_s) != nullptr; }));
                ASSERT_TRUE(test::waitForRest(window));
            },
            { { u"path"_s, u"/storage/v1/object/sign"_s } }, [&] { click(shown(u"labReportView0"_s)); },
            [&] { return !enabled(u"labReportView0"_s) && shown(u"labReportOpening0"_s) != nullptr; },
            u"snackBarText"_s, tableDeadlineMs,
            [&] { return enabled(u"labReportView0"_s) && !shown(u"labReportOpening0"_s); },
            u"Could not open the file."_s },
        { "a new invite code",
            [&] {
                // The confirmation is opened here, outside the measured time, because the request
                // is expected when it is confirmed and not at the first press.
                settings();
                click(shown(u"regenerateInviteCode"_s));
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"confirmDialogConfirm"_s) != nullptr; }));
                ASSERT_TRUE(test::waitForRest(window));
            },
            { { u"table"_s, u"clinics"_s }, { u"method"_s, u"PATCH"_s } },
            [&] { click(shown(u"confirmDialogConfirm"_s)); },
            [&] { return !enabled(u"regenerateInviteCode"_s) && shown(u"regenerateInviteCodeBusy"_s) != nullptr; },
            u"snackBarText"_s, tableDeadlineMs,
            [&] { return enabled(u"regenerateInviteCode"_s) && !shown(u"regenerateInviteCodeBusy"_s); } },
        { "a staff member's role",
            [&] { ASSERT_TRUE(test::waitUntil([&] { return shown(u"snackBarText"_s) == nullptr; }, 30000)); },
            { { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s } },
            [&] { QMetaObject::invokeMethod(otherMembers(u"staffRole"_s), "activated", Q_ARG(int, 1)); },
            [&] {
                // A role change locks the access control as well as the role, so the two cannot be
                // sent at the same time for this member.
                return shown(u"staffChanging"_s) != nullptr && !otherMembers(u"staffRole"_s)->isEnabled()
                    && !otherMembers(u"staffActive"_s)->isEnabled();
            },
            u"snackBarText"_s, tableDeadlineMs,
            [&] { return !shown(u"staffChanging"_s) && otherMembers(u"staffRole"_s)->isEnabled(); } },
        { "a staff member's access",
            [&] { ASSERT_TRUE(test::waitUntil([&] { return shown(u"snackBarText"_s) == nullptr; }, 30000)); },
            { { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s } },
            [&] { click(otherMembers(u"staffActive"_s)); },
            [&] { return shown(u"staffChanging"_s) != nullptr && !otherMembers(u"staffActive"_s)->isEnabled(); },
            u"snackBarText"_s, tableDeadlineMs,
            [&] { return !shown(u"staffChanging"_s) && otherMembers(u"staffActive"_s)->isEnabled(); } },
        { "a password change",
            [&] {
                settings();
                click(shown(u"securityTile"_s));
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"newPassword"_s) != nullptr; }));
                ASSERT_TRUE(test::waitForRest(window));
                // Both fields get the same value, so a comparison of the two does not hold the
                // request back.
                type(u"newPassword"_s, u"n3w-secret"_s);
                type(u"confirmPassword"_s, u"n3w-secret"_s);
            },
            { { u"path"_s, u"/auth/v1/user"_s } }, [&] { click(shown(u"passwordDialogSave"_s)); },
            [&] { return !enabled(u"passwordDialogSave"_s) && drawn(u"passwordDialogSave"_s).isEmpty(); },
            u"passwordDialogError"_s, authRequestDeadlineMs, [&] { return enabled(u"passwordDialogSave"_s); },
            unableToConnect },
        { "a profile save",
            [&] {
                click(shown(u"passwordDialogCancel"_s));
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"passwordDialog"_s) == nullptr; }));
                settings();
                click(shown(u"profileTile"_s));
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"profileFullName"_s) != nullptr; }));
                ASSERT_TRUE(test::waitForRest(window));
                type(u"profileFullName"_s, u"Sara Begum"_s);
            },
            { { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s }, { u"user"_s, userId } },
            [&] { click(shown(u"profileDialogSave"_s)); },
            [&] { return !enabled(u"profileDialogSave"_s) && drawn(u"profileDialogSave"_s).isEmpty(); },
            u"profileDialogError"_s, authDeadline.count(),
            [&] { return enabled(u"profileDialogSave"_s); } },
        { "the dark-mode choice",
            [&] {
                click(shown(u"profileDialogCancel"_s));
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"profileDialog"_s) == nullptr; }));
                // The staff cases and this one wait for the last snack bar to go: it may hold the
                // very sentence looked for later, and a leftover would end that wait at once.
                ASSERT_TRUE(test::waitUntil([&] { return shown(u"snackBarText"_s) == nullptr; }, 30000));
                settings();
                // The switch may lie outside the visible part of the page, where a click would not
                // reach it, so it is scrolled into view first.
                ensureVisible(shown(u"darkModeSwitch"_s));
                ASSERT_TRUE(test::waitForRest(window));
            },
            { { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s }, { u"user"_s, userId } },
            [&] { click(shown(u"darkModeSwitch"_s)); },
            [&] { return !enabled(u"darkModeSwitch"_s) && shown(u"darkModeSaving"_s) != nullptr; },
            u"snackBarText"_s, authDeadline.count(),
            [&] { return enabled(u"darkModeSwitch"_s) && !shown(u"darkModeSaving"_s); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.reach();
        // A fatal assert inside a lambda leaves just that lambda, so the loop asks for it here;
        // otherwise the request would be started from a page that was not reached.
        ASSERT_FALSE(HasFatalFailure());
        QJsonObject fault = c.fault;
        // Added here so the table lists just what to match. With `times` at 1, the request made by
        // `start` is held and later ones are answered.
        fault.insert(u"kind"_s, u"hang"_s);
        fault.insert(u"times"_s, 1);
        session.addFault(fault);
        QElapsedTimer waited;
        waited.start();
        c.start();
        EXPECT_TRUE(test::waitUntil(c.waits, 2000)) << "nothing shows the wait";
        // Compared as std::string, since == on two character pointers compares addresses. The text
        // has to match the case's `what`, or the picture is silently not taken.
        if (std::string(c.what) == "opening a lab report's file")
            grab(u"waiting-lab-file"_s, true);
        if (std::string(c.what) == "a new invite code") {
            ensureVisible(shown(u"clinicCard"_s));
            grab(u"waiting-invite-code"_s, true);
        }
        if (std::string(c.what) == "the dark-mode choice")
            grab(u"waiting-dark-mode"_s, true);
        if (std::string(c.what) == "a staff member's role") {
            ensureVisible(shown(u"staffCard"_s));
            grab(u"waiting-staff-change"_s, true);
        }
        // Waits 10 seconds past the deadline although 3 are allowed, so an end that is somewhat
        // late fails below with the measured time and not as a missing message. For a deadline of
        // 4000 ms that is 14000 against 7000.
        EXPECT_TRUE(test::waitUntil([&] { return drawn(c.messageAt) == c.message; }, int(c.deadlineMs) + 10000))
            << drawn(c.messageAt).toStdString();
        EXPECT_LE(waited.elapsed(), c.deadlineMs + 3000);
        // The message may be drawn slightly before the control is released, so the end of the wait
        // gets 2 seconds of its own.
        EXPECT_TRUE(test::waitUntil(c.ended, 2000)) << "still shown waiting";
        // A fault that was not used up would hit a later case's request, so the list is emptied
        // after each pass.
        session.backend->control("DELETE", u"faults"_s);
    }
}

// A role change stored by the backend whose answer was lost: the row ends showing the stored
// role without the page being opened again.
TEST_F(UnansweredWaits, AStaffRoleChangedWithoutAnAnswerEndsShowingTheStoredRole)
{
    openSettingsWithStaff();
    ASSERT_EQ(otherMembers(u"staffRole"_s)->property("currentIndex").toInt(), 2) << "a receptionist";
    // The fault is tied to the signed-in user, who makes the request, although the row it changes
    // is the other member's.
    session.addFault({ { u"table"_s, u"profiles"_s }, { u"method"_s, u"PATCH"_s }, { u"kind"_s, u"drop"_s },
        { u"executed"_s, true }, { u"times"_s, 1 }, { u"user"_s, userId } });
    // Emits the box's signal with index 1 in place of opening its popup. Emitting does not itself
    // move currentIndex, so the 1 awaited below has to come from the role the page shows
    // afterwards.
    QMetaObject::invokeMethod(otherMembers(u"staffRole"_s), "activated", Q_ARG(int, 1));
    EXPECT_TRUE(drawsSoon(u"snackBarText"_s, unanswered)) << drawn(u"snackBarText"_s).toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return otherMembers(u"staffRole"_s)->property("currentIndex").toInt() == 1; }))
        << "shows " << otherMembers(u"staffRole"_s)->property("displayText").toString().toStdString();
}

/// The signed-out window, its authentication requests' own table reads giving up after a few seconds.
class UnansweredSignIn : public test::AppWindowFixture
{
protected:
    void configure(ProviderContainer &c) override
    {
        test::StandinSession::shortDeadline(c, std::chrono::seconds(4));
    }
    QQuickItem *shown(const QString &name) const { return shownItem(name); }
};

// Signing in or up against a server that never answers: the page shows its spinner while it
// waits, and ends within the authentication deadline with the network's message.
TEST_F(UnansweredSignIn, ASignInOrSignUpTheServerNeverAnswersShowsItWaitsAndEndsWithinItsDeadline)
{
    // Made on the backend and not through the window, so the sign-in has valid credentials and the
    // hung request is the reason for it to fail.
    const test::Account account = session.backend->createClinic();
    const qint64 deadlineMs = session.client().options().authTimeout.count();
    const QString unableToConnect = u"Unable to connect. Please check your internet connection."_s;
    struct Case
    {
        const char *what;
        std::function<void()> fill;
        QString path, button, errorBox;
    };
    // The sign-up case starts from the login page, where the failed sign-in leaves the window; a
    // sign-in that got through would break it.
    const QList<Case> cases {
        { "a sign-in",
            [&] {
                ASSERT_NE(waitFor("loginScreen"), nullptr);
                enter("loginEmailInput", account.email);
                enter("loginPasswordInput", account.password);
            },
            u"/auth/v1/token"_s, u"loginButton"_s, u"loginErrorBox"_s },
        { "a sign-up",
            [&] {
                ASSERT_NE(waitFor("loginScreen"), nullptr);
                click(item("createAccountButton"));
                ASSERT_NE(waitFor("signupScreen"), nullptr);
                enter("signupFullNameInput", u"Sara Khan"_s);
                // A new address is asked for, so the sign-up does not depend on which accounts the
                // backend already holds.
                enter("signupEmailInput", test::StandinClient::uniqueEmail());
                enter("signupPasswordInput", u"s3cret-pass"_s);
                enter("signupClinicNameInput", u"Shifa Clinic"_s);
                enter("signupWhatsAppInput", u"03001234567"_s);
            },
            u"/auth/v1/signup"_s, u"signupButton"_s, u"signupErrorBox"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(test::waitForRest(window));
        // Queued once the form is filled in and at rest, so the request that meets it is the one
        // sent by the button.
        session.addFault({ { u"path"_s, c.path }, { u"kind"_s, u"hang"_s }, { u"times"_s, 1 } });
        QElapsedTimer waited;
        waited.start();
        click(shown(c.button));
        EXPECT_TRUE(test::waitUntil([&] { return shown(u"authPrimaryButtonSpinner"_s) != nullptr; }, 2000))
            << "nothing shows the wait";
        // The message is drawn by an item inside the box, so the box's texts are joined and
        // searched. While the box is hidden the lookup gives null and the result is an empty
        // string.
        const auto error = [&] { return drawnTextsUnder(shown(c.errorBox)).join(u' '); };
        EXPECT_TRUE(test::waitUntil([&] { return error().contains(unableToConnect); }, int(deadlineMs) + 10000))
            << error().toStdString();
        EXPECT_LE(waited.elapsed(), deadlineMs + 3000);
        EXPECT_EQ(shown(u"authPrimaryButtonSpinner"_s), nullptr);
        session.backend->control("DELETE", u"faults"_s);
    }
}

TEST_F(PulledChanges, LowStockAlertsKeepTheirOrderThroughEdits)
{
    QJsonArray medicines;
    QMap<QString, QString> ids;
    // All five get a stock of 2 under a threshold of 10, so the stock cannot settle their order,
    // and they are sent in an order unlike the alphabetical one expected.
    for (const QString &name : { u"Panadol"_s, u"Augmentin"_s, u"Zyrtec"_s, u"Brufen"_s, u"Flagyl"_s }) {
        ids.insert(name, test::StandinClient::newId());
        medicines.append(QJsonObject { { u"id"_s, ids.value(name) }, { u"medicine_name"_s, name },
            { u"stock_quantity"_s, 2 }, { u"low_stock_threshold"_s, 10 } });
    }
    onOtherDevice("POST", u"medicines"_s, medicines);
    syncRun();

    openPage(u"/notifications"_s, u"notificationsScreen"_s);
    click(shown(u"tabAlerts"_s));
    ASSERT_TRUE(test::waitForRest(window));
    const QStringList byName { u"Low stock — Augmentin"_s, u"Low stock — Brufen"_s, u"Low stock — Flagyl"_s,
        u"Low stock — Panadol"_s, u"Low stock — Zyrtec"_s };
    // The feed may draw other titles too, so just the low-stock ones are kept, in the
    // top-to-bottom order that drawnAll() gives.
    const auto alerts = [&] {
        QStringList lowStock;
        for (const QString &title : drawnAll(u"feedTitle"_s))
            if (title.startsWith(u"Low stock"_s))
                lowStock.append(title);
        return lowStock;
    };
    EXPECT_TRUE(test::waitUntil([&] { return alerts() == byName; })) << alerts().join(u", "_s).toStdString();
    // An edit from 2 to 3 stays under 10, so the alert remains while its row changes. If alerts
    // were sorted by stock, Augmentin, at 3 against 2 for the others, would drop from the first
    // place to the last.
    for (const QString &edited : { u"Augmentin"_s, u"Flagyl"_s, u"Brufen"_s }) {
        SCOPED_TRACE(edited.toStdString());
        onOtherDevice(
            "PATCH", u"medicines?id=eq."_s + ids.value(edited), QJsonObject { { u"stock_quantity"_s, 3 } });
        syncRun();
        ASSERT_TRUE(test::waitForRest(window));
        // Waiting for a match would prove little here, as the order is right before the redraw
        // too; the page is brought to rest first and then read once.
        EXPECT_EQ(alerts(), byName);
    }
    grab(u"pulled-low-stock-order"_s);
}

} // namespace
} // namespace tovira
