/*
 * Drives the application's real window through a table of routed pages and checks what is drawn on
 * them: texts, icons, labels, focus, overlaps and scrolling. A test sizes the window, opens a
 * row's page and, where wanted, its dialog and extra, waits for the window to rest, and then reads
 * the item tree through test::RenderedTree, whose checks return lists of problems that have to be
 * empty. The fixture registers three patients first, and the id of the last one fills ":id" in the
 * paths. Rows share one window, so whatever a row opens has to be closed before the next row
 * starts.
 */
#include "app_window_fixture.h"
#include "core/theme/app_theme.h"
#include "core/theme/dialog_host.h"
#include "features/auth/providers/auth_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/action_notifier.h"
#include "repositories/patient_repository.h"
#include "support/drawn_markup.h"
#include "support/rendered_tree.h"
#include "support/test_support.h"
#include "support/window_at_rest.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// What a row puts on screen beyond its page and dialog.
enum class Extra {
    None,
    /// Fourteen item lines in the create-invoice dialog, the first with a long name.
    InvoiceLines,
    /// The shared time picker over the page.
    TimePicker,
    /// The shared date picker over the page, showing its years.
    DateYears,
    /// The file picker of the lab-upload dialog over a folder of sixty files.
    FilePicker,
};

/// One routed page: where it lives, the item that shows it is built, and optionally a button
/// whose dialog is walked as well, something more to show and a window height of its own.
/// Add one row per new screen.
struct ScreenRow
{
    // May hold ":id", which open() replaces with the registered patient's id.
    const char *path;
    const char *screen;
    // Null for a row without a dialog. Set it together with the dialog name, as openDialog() looks
    // that name up right after the click.
    const char *dialogButton = nullptr;
    const char *dialog = nullptr;
    Extra extra = Extra::None;
    // Used by the test that draws every screen; the overlap test calls resize() with the width
    // alone and so walks every row at 720.
    int height = 720;
};

// A path may come more than once: /billing is walked with its plain dialog and again with fourteen
// lines. A row with an extra has its bare page checked by the plain row of the same path, so keep
// that plain row when adding one.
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
    { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog", Extra::InvoiceLines },
    { "/medicines", "medicineManagementScreen", "addMedicineButton", "medicineDialog", Extra::None, 800 },
    { "/appointments", "appointmentsScreen", nullptr, nullptr, Extra::TimePicker },
    { "/appointments", "appointmentsScreen", nullptr, nullptr, Extra::DateYears },
    { "/lab-reports", "labReportsScreen", "labUploadButton", "labReportUploadDialog", Extra::FilePicker },
};

// Right-to-left names as a clinic in Pakistan registers them; the patient pages open on the first.
const QString urduName = u"محمد عارف شاہ"_s;
// Registered between the other two names, so that the lists hold two right-to-left names beside a
// Latin one.
const QString secondUrduName = u"عائشہ بی بی"_s;

// Fields that carry a hint alone, as the screens are written: search boxes.
const QStringList hintOnlyFields { u"dashboardSearchBox"_s, u"patientSearchFieldInput"_s };

// The suffix for a row's trace text and screenshot name. It starts with a space because it is
// appended directly to the text before it.
std::string extraName(Extra extra)
{
    // There is no default label, so a compiler that checks enum switches can point out an Extra
    // added without a name here.
    switch (extra) {
    case Extra::None:
        return {};
    case Extra::InvoiceLines:
        return " 14 lines";
    case Extra::TimePicker:
        return " time picker";
    case Extra::DateYears:
        return " date picker years";
    case Extra::FilePicker:
        return " file picker";
    }
    return {};
}

class RenderedScreens : public test::SignedUpWindowFixture
{
protected:
    // The tests use patientId without registering anyone themselves, so this hook has to have run
    // before their bodies do.
    void signedUp() override { registerPatient(); }

    /// The patient pages open on a patient of the new clinic with an Urdu name; the search
    /// list holds it among others.
    void registerPatient()
    {
        // Registration needs both the clinic and the user; if either is missing, the assertion
        // stops here and no patient is made.
        const std::optional<QString> clinicId = container->read(currentClinicIdProvider);
        const std::optional<UserProfile> user = container->read(signedInProfileProvider)();
        ASSERT_TRUE(clinicId && user);
        // The order matters: patientId is overwritten on each pass, so the last name, urduName, is
        // the one the patient pages open on.
        const QString names[] = { u"Amina Khan"_s, secondUrduName, urduName };
        // Appended as the last digit to give each patient a number of their own: 03001234560,
        // 03001234561, 03001234562. The length stays at eleven digits for up to ten names.
        int mobile = 0;
        for (const QString &name : names) {
            Patient patient({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                .fullName = name,
                .mobile = u"0300123456"_s + QString::number(mobile++),
                .age = 34,
                .gender = u"Female"_s,
                .allergies = u"Penicillin"_s });
            auto registering = container->read(patientRepositoryProvider)
                                   ->registerPatient(patient, *clinicId, user->fields().id);
            // Runs the event loop until this registration has finished, so the patients are stored
            // one after the other and the id is known before the next pass.
            patientId = QCoro::waitFor(std::move(registering))->id;
        }
    }

    // Being void, it can use ASSERT_TRUE, which returns from this helper alone and not from the
    // test that called it.
    void resize(int width, int height = 720) { ASSERT_TRUE(test::resizeTo(window, width, height)); }

    /// Opens the row's page (and its dialog) and waits for it to settle.
    QQuickItem *open(const ScreenRow &row)
    {
        // Turns "/patients/:id/history" into the history path of the registered patient; a path
        // without ":id" goes through unchanged.
        AppServices::instance()->go(QString::fromLatin1(row.path).replace(u":id"_s, patientId));
        QQuickItem *screen = waitFor(row.screen, 10000);
        // The first figures and lists have arrived once nothing loads.
        EXPECT_TRUE(test::waitForRest(window)) << row.path;
        // Null when the page did not come; the callers assert on it, with the row's path in their
        // message.
        return screen;
    }

    // Needs the row's page to be open already, since the button is looked up on it. Null means
    // either that the row has no dialog or that the dialog did not open, so callers that expect
    // one assert on the result.
    QQuickItem *openDialog(const ScreenRow &row)
    {
        if (!row.dialogButton)
            return nullptr;
        click(item(row.dialogButton));
        // Set inside the wait's condition. The wait's own result can be dropped because a timeout
        // leaves this null.
        QQuickItem *dialog = nullptr;
        (void)test::waitUntil([&] { return (dialog = visiblePopupItem(row.dialog)) != nullptr; });
        EXPECT_TRUE(test::waitForRest(window)) << row.dialog;
        return dialog;
    }

    /// A dialog's own item, once it is on screen.
    QQuickItem *visiblePopupItem(const char *name)
    {
        // A Qt Quick popup is a QObject and not an item, so the search runs over objects. Several
        // may share the name; the first that is fully open is taken, which leaves out one still in
        // its enter or exit transition. The content item's parent is returned because it spans the
        // whole popup, background included.
        for (QObject *o : window->findChildren<QObject *>(QString::fromLatin1(name))) {
            auto *popupItem = o->property("contentItem").value<QQuickItem *>();
            if (o->property("opened").toBool() && popupItem)
                return popupItem->parentItem();
        }
        return nullptr;
    }

    /// Puts the row's extra on screen; false when it did not come.
    bool showExtra(const ScreenRow &row, QQuickItem *dialog)
    {
        DialogHost *host = AppServices::instance()->dialogs();
        switch (row.extra) {
        case Extra::None:
            return true;
        case Extra::InvoiceLines: {
            // The item handed in need not carry the form property itself. The form is then read
            // from the objects named createInvoiceDialog, where the last one found decides.
            auto *form = dialog ? dialog->property("form").value<QObject *>() : nullptr;
            if (!form) {
                for (QObject *o : window->findChildren<QObject *>(u"createInvoiceDialog"_s))
                    form = o->property("form").value<QObject *>();
            }
            if (!form)
                return false;
            for (int line = 0; line < 14; ++line) {
                form->setProperty("itemName",
                    line == 0 ? u"Complete blood count with differential and peripheral smear review"_s
                              : u"Consultation %1"_s.arg(line + 1));
                form->setProperty("quantity", QString::number(line + 1));
                form->setProperty("unitPrice", u"1500"_s);
                QMetaObject::invokeMethod(form, "addItem");
            }
            // The count is the real check on the addItem calls above, whose results are not looked
            // at. It has to be exactly 14, so the form must start without lines.
            return test::waitUntil([form] { return form->property("lines").toList().size() == 14; })
                && test::waitForRest(window);
        }
        case Extra::TimePicker:
            // The task is kept in a member so that it lives on after this call, while the picker
            // is on screen; closeAll() drops it.
            pendingTime = host->pickTime(QTime(16, 8));
            return waitForPopup("timePickerDialog");
        case Extra::DateYears:
            pendingDate = host->pickDate(QDate(1900, 1, 1), QDate::currentDate(), QDate(2000, 1, 1));
            if (!waitForPopup("datePickerDialog"))
                return false;
            // The years appear only after this click on the month, so the picker has to be open
            // before it.
            click(item("datePickerMonth"));
            return test::waitUntil([this] {
                return item("datePickerYears") && item("datePickerYears")->isVisible();
            }) && test::waitForRest(window);
        case Extra::FilePicker: {
            // The button sits in the upload dialog, so openDialog() has to come first. The list
            // fills in its own time; waiting for sixty entries ties this to the folder the test
            // has set up, and a smaller folder makes the wait fail.
            click(item("uploadAttach"));
            return test::waitUntil([this] {
                QQuickItem *list = item("fileDialogListView");
                return list && list->property("count").toInt() >= 60;
            }) && test::waitForRest(window);
        }
        }
        // Reached only by a value outside the enum, as each case above returns.
        return false;
    }

    /// Waits for the popup to have opened, and its wheels to have turned to their values.
    bool waitForPopup(const char *name)
    {
        return test::waitUntil([this, name] { return visiblePopupItem(name) != nullptr; })
            && test::waitForRest(window);
    }

    /// Closes what the row opened, the page's dialog last.
    void closeAll()
    {
        // Each Escape is meant to close the topmost popup, so the file picker goes before the
        // upload dialog under it. The limit of three keeps a popup that will not close from
        // holding the loop for ever.
        for (int i = 0; i < 3 && shownPopups() > 0; ++i) {
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_TRUE(test::waitForRest(window)) << "a popup closes";
        }
        // Dropped only after the pickers were told to close, so that no task from this row is left
        // when the next picker opens.
        pendingTime.reset();
        pendingDate.reset();
    }

    /// The popups on the window, in their transitions or open.
    int shownPopups() const
    {
        // Goes by "visible", where visiblePopupItem() goes by "opened": a popup still fading out
        // counts here, so closeAll() does not take it for gone. The class is matched by name,
        // which needs no private Qt header.
        int shown = 0;
        for (const QObject *each : window->findChildren<QObject *>()) {
            if (each->inherits("QQuickPopup") && each->property("visible").toBool())
                ++shown;
        }
        return shown;
    }

    /// Tabs through the open dialog's fields from its first one; each focused field must be
    /// in view.
    QStringList focusWalk(QQuickItem *dialog)
    {
        // An empty list means "no problems" to the caller, also when there is no dialog or no
        // enabled text field to start from.
        if (!dialog)
            return {};
        QQuickItem *first = nullptr;
        // The icon font is left empty because this tree is only asked for its visible items.
        for (QQuickItem *each : test::RenderedTree(window, {}).visibleItems()) {
            if (each->inherits("QQuickTextField") && each->isEnabled() && isInside(each, dialog)) {
                first = each;
                break;
            }
        }
        if (!first)
            return {};
        first->forceActiveFocus(Qt::TabFocusReason);
        QStringList problems;
        // A fixed number of steps, with no check for the end of the focus chain. A dialog with
        // fewer stops is gone round more than once, which is why a problem already listed is not
        // added again.
        for (int step = 0; step < 24; ++step) {
            // A text area takes Tab as text: focus leaves it as the next Tab would.
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused->inherits("QQuickTextEdit"))
                focused->nextItemInFocusChain()->forceActiveFocus(Qt::TabFocusReason);
            else
                QTest::keyClick(window, Qt::Key_Tab);
            // The focused field is brought into view at the next frame.
            EXPECT_TRUE(test::waitForFrame(window));
            for (const QString &problem : tree().focusProblems()) {
                if (!problems.contains(problem))
                    problems.append(problem);
            }
        }
        return problems;
    }

    // Follows the visual parents, not the QObject ones. An item counts as inside itself, and a
    // null item is inside nothing.
    static bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
    {
        for (const QQuickItem *p = item; p; p = p->parentItem()) {
            if (p == ancestor)
                return true;
        }
        return false;
    }

    /// With TOVIRA_SCREEN_SHOTS set, saves what the window draws under that folder.
    void grab(const std::string &name) const
    {
        // Unset and empty are treated alike: nothing is saved and the extra wait below is skipped.
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        if (folder.isEmpty())
            return;
        EXPECT_TRUE(test::waitForRest(window));
        QDir().mkpath(folder);
        // The name has to become one plain file name: "/billing light 1280x720 dialog 14 lines" is
        // saved as "_billing-light-1280x720-dialog-14-lines.png". Left in, the slashes would be
        // read as folders.
        QString file = QString::fromStdString(name);
        file.replace(u'/', u'_').replace(u' ', u'-');
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(file + u".png"_s)));
    }

    // Set by registerPatient() and read by open(); it ends up as the id of the patient named
    // urduName.
    QString patientId;
    // A picker's answer is awaited by no one: the row closes it.
    std::optional<QCoro::Task<std::optional<QTime>>> pendingTime;
    std::optional<QCoro::Task<std::optional<QDate>>> pendingDate;

    // Built anew on each call, so a check made after a click or a scroll does not reuse an earlier
    // walk.
    test::RenderedTree tree() const { return test::RenderedTree(window, AppTheme::iconFontFamily()); }

    // Runs seven checks on one walk. They are expectations, not assertions, so a failing check
    // does not hide the ones after it; each prints its problems one to a line, under the trace of
    // the screen it was found on.
    void expectDrawnAsWritten(const std::string &where)
    {
        SCOPED_TRACE(where);
        const test::RenderedTree walk = tree();
        for (const QStringList &problems :
            { walk.textProblems(), walk.iconProblems(), walk.fieldLabelProblems(hintOnlyFields),
                walk.textFitProblems(), walk.farEndProblems(), walk.wheelProblems(),
                test::markupProblems(walk.visibleItems()) })
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
};

// Two themes, three widths and twenty rows make 120 passes in one window. A new row in the table
// therefore adds six passes.
TEST_F(RenderedScreens, EveryScreenDrawsItsTextsIconsAndLabelsAsWritten)
{
    // The file picker opens on the documents folder, here one of sixty files.
    const test::DocumentsOfFiles documents(60);
    ASSERT_TRUE(documents.isValid());

    for (const bool dark : { false, true }) {
        AppServices::instance()->setDarkTheme(dark);
        for (const int width : { 1280, 1050, 800 }) {
            for (const ScreenRow &row : screens) {
                // Done for each row and not once per width, because a row may ask for its own
                // height: the 800 high row is followed by one at 720.
                resize(width, row.height);
                // Reads like "/medicines dark 1050x800"; it names the failure as well as the
                // screenshot.
                const std::string where = std::string(row.path) + (dark ? " dark " : " light ")
                    + std::to_string(width) + "x" + std::to_string(row.height);
                // Fatal on purpose: the steps below click on this page and would mean nothing on
                // another one.
                ASSERT_NE(open(row), nullptr) << where;
                // A plain page opens no popup, so it can go on to the next row without closeAll().
                if (!row.dialogButton && row.extra == Extra::None) {
                    expectDrawnAsWritten(where);
                    grab(where);
                    continue;
                }
                QQuickItem *dialog = nullptr;
                if (row.dialogButton) {
                    // Checked before the dialog opens and covers the page.
                    if (row.extra == Extra::None)
                        expectDrawnAsWritten(where);
                    dialog = openDialog(row);
                    ASSERT_NE(dialog, nullptr) << where << " dialog";
                }
                const std::string shown = where + (dialog ? " dialog" : "") + extraName(row.extra);
                ASSERT_TRUE(showExtra(row, dialog)) << shown;
                expectDrawnAsWritten(shown);
                grab(shown);
                // The file picker lies over the upload dialog, whose fields are already walked in
                // the row without the extra.
                if (dialog && row.extra != Extra::FilePicker) {
                    const QStringList unseen = focusWalk(dialog);
                    EXPECT_TRUE(unseen.isEmpty()) << shown << "\n" << unseen.join(u'\n').toStdString();
                }
                // A popup left open would cover the next row's page and take its clicks and keys.
                closeAll();
            }
        }
    }
}

TEST_F(RenderedScreens, AFormsFirstMessageComesIntoViewAndGoesOnceItsFieldIsFilled)
{
    // The medicine dialog at 800 high: a stock figure the backend cannot hold is refused below
    // the fold, under the last field.
    resize(1050, 800);
    const ScreenRow medicines { "/medicines", "medicineManagementScreen", "addMedicineButton",
        "medicineDialog" };
    ASSERT_NE(open(medicines), nullptr);
    ASSERT_NE(openDialog(medicines), nullptr);
    enter("medicineNameInput", u"Paracetamol"_s);
    // Well above 2147483647, the largest value of a signed 32-bit integer.
    enter("medicineStockInput", u"99999999999"_s);
    click(item("medicineDialogSave"));
    QQuickItem *refusal = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (refusal = item("medicineDialogError")) && refusal->isVisible(); }));
    // The message becomes visible before the scrolling to it has ended, so its place is judged
    // only at rest.
    ASSERT_TRUE(test::waitForRest(window));
    EXPECT_EQ(refusal->property("text").toString(), u"Enter a valid stock quantity."_s);
    EXPECT_TRUE(tree().isShownWhole(refusal)) << "the message is scrolled into view";
    grab("medicine dialog refused stock");
    closeAll();

    // Registration at 720 high: the button is at the foot, the first messages at the top.
    resize(1050, 720);
    AppServices::instance()->go(u"/patients/register"_s);
    ASSERT_NE(waitFor("registrationScreen"), nullptr);
    ASSERT_TRUE(test::waitForRest(window));
    // The name and mobile fields stay empty, and theirs are the messages awaited below.
    enter("cnicFieldInput", u"35202-1234567-1"_s);
    click(item("patientFormSubmit"));
    QQuickItem *nameMessage = nullptr;
    QQuickItem *mobileMessage = nullptr;
    // Both items are looked up at each poll, since they need not exist before the form is
    // submitted; after the assertion neither pointer is null.
    ASSERT_TRUE(test::waitUntil([&] {
        nameMessage = item("fullNameFieldError");
        mobileMessage = item("mobileFieldError");
        return nameMessage && mobileMessage && nameMessage->isVisible() && mobileMessage->isVisible();
    }));
    ASSERT_TRUE(test::waitForRest(window));
    EXPECT_TRUE(tree().isShownWhole(nameMessage)) << "the first message is scrolled into view";
    grab("registration messages");
    // Only one of the two fields is filled, which shows that a message goes with its own field and
    // not with any edit of the form.
    enter("fullNameFieldInput", u"Bilal Ahmed"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !nameMessage->isVisible(); }))
        << "a filled field's message goes";
    EXPECT_TRUE(mobileMessage->isVisible()) << "the empty field's message stays";
}

TEST_F(RenderedScreens, TheSearchFieldsStayPutAsTheirResultsAppear)
{
    resize(1280, 720);
    struct Case
    {
        ScreenRow row;
        const char *field;
        const char *firstResult;
    };
    // Both dialogs search among the fixture's patients; "Khan" finds "Amina Khan".
    const Case cases[] = {
        { { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog" },
            "invoicePatientSearchInput", "invoicePatientResult" },
        { { "/lab-reports", "labReportsScreen", "labUploadButton", "labReportUploadDialog" },
            "uploadPatientSearchInput", "uploadResult0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.dialog);
        ASSERT_NE(open(c.row), nullptr);
        ASSERT_NE(openDialog(c.row), nullptr);
        QQuickItem *field = item(c.field);
        ASSERT_NE(field, nullptr);
        // Taken in scene coordinates, so a shift of the dialog or of a parent inside it shows up
        // as well as one of the field itself.
        const QPointF before = field->mapToScene(QPointF(0, 0));
        click(field);
        for (const char typed : { 'K', 'h', 'a', 'n' })
            QTest::keyClick(window, typed);
        ASSERT_TRUE(test::waitUntil([&] { return item(c.firstResult) != nullptr; }))
            << "the search finds the patient";
        ASSERT_TRUE(test::waitForRest(window));
        const QPointF after = field->mapToScene(QPointF(0, 0));
        // One pixel is allowed either way, for rounding in the layout.
        EXPECT_NEAR(after.y(), before.y(), 1.0) << "the field stays under the pointer";
        EXPECT_NEAR(after.x(), before.x(), 1.0);
        grab(std::string(c.row.dialog) + " with results");
        closeAll();
    }
}

// The wheel of the window system itself: with TOVIRA_XDOTOOL set, on an X display (xvfb-run,
// QT_QPA_PLATFORM=xcb), xdotool turns the real wheel over the create-invoice dialog.
TEST_F(RenderedScreens, TheWindowSystemsWheelScrollsTheCreateInvoiceDialog)
{
    // Both are needed: the variable asks for the test, and xdotool can only act on an X display.
    if (qEnvironmentVariableIsEmpty("TOVIRA_XDOTOOL") || QGuiApplication::platformName() != u"xcb"_s)
        GTEST_SKIP() << "set TOVIRA_XDOTOOL and run on an X display with QT_QPA_PLATFORM=xcb";
    resize(1280, 720);
    const ScreenRow billing { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog",
        Extra::InvoiceLines };
    ASSERT_NE(open(billing), nullptr);
    QQuickItem *dialog = openDialog(billing);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(showExtra(billing, dialog));
    // Lists inside the dialog are flickables too, so the first one found would not do.
    QQuickItem *area = nullptr;
    for (QQuickItem *each : tree().visibleItems()) {
        // The dialog's own scrolling area: the one with the most content.
        if (each->inherits("QQuickFlickable") && isInside(each, dialog)
            && (!area || each->property("contentHeight").toReal() > area->property("contentHeight").toReal()))
            area = each;
    }
    ASSERT_NE(area, nullptr);
    // This only asks for activation; the window system grants it in its own time, hence the wait.
    window->requestActivate();
    ASSERT_TRUE(test::waitUntil([this] { return window->isActive(); }));
    ASSERT_TRUE(test::waitForRest(window));
    // xdotool moves the real pointer, so it needs screen coordinates and not those of the window.
    const QPoint middle = area->mapToGlobal(QPointF(area->width() / 2, area->height() / 2)).toPoint();
    // The window system's wheel events arrive in their own time: each turn is waited for by
    // where it leaves the area.
    const auto turn = [&](int button, int notches) {
        // On X the wheel is a pair of buttons, 4 for up and 5 for down, and each click is one
        // notch. The assertions return from the lambda alone.
        QProcess xdotool;
        // Twenty notches 60 ms apart take about 1.2 seconds, well inside the ten seconds allowed
        // below.
        xdotool.start(u"xdotool"_s,
            { u"mousemove"_s, QString::number(middle.x()), QString::number(middle.y()), u"click"_s,
                u"--repeat"_s, QString::number(notches), u"--delay"_s, u"60"_s, QString::number(button) });
        ASSERT_TRUE(xdotool.waitForFinished(10000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    };
    // The largest contentY the area can rest at. With an origin of 0, content 1500 high and an
    // area 500 high it would be 1000.
    const qreal end
        = area->property("originY").toReal() + area->property("contentHeight").toReal() - area->height();
    const auto contentY = [area] { return area->property("contentY").toReal(); };
    turn(5, 20);
    EXPECT_TRUE(test::waitUntil([&] { return qAbs(contentY() - end) <= 2.0; }))
        << "twenty notches down reach the end, not " << contentY() << " of " << end;
    ASSERT_TRUE(test::waitForRest(window));
    EXPECT_TRUE(tree().isShownWhole(item("invoiceNotes"))) << "the notes are reached";
    grab("billing dialog 14 lines after xdotool wheel");
    // Starts from the end reached above; more than 20 pixels of movement shows that the wheel
    // works upwards too.
    turn(4, 3);
    EXPECT_TRUE(test::waitUntil([&] { return contentY() < end - 20; })) << "three notches up move back";
}

// Looks at the bare pages only: a row's dialog, extra and height are not used here.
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
        ASSERT_TRUE(test::waitForRest(window));
        // The wide layout has to hold at all three widths, down to 900.
        EXPECT_TRUE(dashboard->property("wide").toBool()) << "at " << width;
        QQuickItem *cards = item("dashboardStatCards");
        ASSERT_NE(cards, nullptr);
        QList<QRectF> placed;
        for (QQuickItem *card : cards->childItems()) {
            // Child items that draw nothing, hidden or without width, are no cards and would spoil
            // the comparison.
            if (!card->isVisible() || card->width() <= 0)
                continue;
            const QRectF rect = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            // Each card is compared with those placed before it, so each pair is tested once.
            // Cards that only share an edge do not intersect.
            for (const QRectF &other : placed)
                EXPECT_FALSE(rect.intersects(other)) << "stat cards overlap at " << width;
            EXPECT_LE(rect.right(), window->width()) << "a stat card leaves the window at " << width;
            placed.append(rect);
        }
        // Without this the loop would pass on a page with no cards at all.
        EXPECT_GT(placed.size(), 0);
        // One sync indicator, the one in the dashboard's app bar.
        QStringList indicators;
        for (QQuickItem *each : tree().visibleItems()) {
            // A type defined in QML can carry a generated suffix in its class name, so only the
            // start is compared.
            if (QString::fromLatin1(each->metaObject()->className()).startsWith(u"SyncStatusIndicator"_s))
                indicators.append(each->objectName());
        }
        // Comparing the whole list checks the number of indicators and the name of the one allowed
        // in a single step.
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
    ASSERT_TRUE(test::waitForRest(window));
    // How far the side bar can scroll. It has to be above zero, or the place kept at the end of
    // the test would prove nothing.
    const qreal room = scroll->property("contentHeight").toReal() - scroll->height();
    ASSERT_GT(room, 0) << "at 720 high the side bar has more than it can show";
    scroll->setProperty("contentY", room);
    ASSERT_TRUE(test::waitForFrame(window));
    QQuickItem *last = item("sidebarEntry:/notifications");
    ASSERT_NE(last, nullptr);
    const QRectF lastRect = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    // In a window 720 high the entry has to end at 686 or higher up.
    EXPECT_LE(lastRect.bottom(), window->height() - 34) << "the last entry is above the status bar";

    click(last);
    ASSERT_TRUE(waitForLocation(u"/notifications"_s));
    ASSERT_NE(waitFor("notificationsScreen"), nullptr);
    ASSERT_TRUE(test::waitForRest(window));
    // Looked up again because the new page shows a side bar of its own; the earlier pointer
    // belongs to the page that was left.
    EXPECT_NEAR(item("sidebarScroll")->property("contentY").toReal(), room, 1.0)
        << "the new page's side bar opens where the last one was left";
}

} // namespace
} // namespace tovira
