/*
 * Works the forms with real key, click and wheel events and measures where items lie in the window
 * before and after. Sign-up leaves one registered patient for the tests, and those that need
 * medicines or a visit store them through the repositories before opening the page. Positions are
 * compared in scene coordinates, and mostly after the window has come to rest, since an item still
 * in transition would give a false place. Several tests repeat their steps at more than one window
 * size.
 */
#include "core/theme/app_theme.h"
#include "driven_window_fixture.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/visits/providers/visit_providers.h"
#include "platform/ui/file_picker.h"
#include "repositories/medicine_repository.h"
#include "repositories/visit_repository.h"
#include "support/rendered_tree.h"

#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Scene coordinates let items with different parents, or one item before and after scrolling, be
// compared directly.
QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

/// Forms worked by keyboard and pointer in the running window: focus that moves on, fields in
/// error brought into view, and nothing that moves away from under the pointer.
class KeyboardAndLayout : public test::DrivenWindowFixture
{
protected:
    void signedUp() override
    {
        // The base part comes first because registering a patient needs the clinic and user ids.
        DrivenWindowFixture::signedUp();
        if (HasFatalFailure())
            return;
        patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    }

    /// Turns the mouse wheel over the item by notches (negative: towards the foot).
    void wheel(QQuickItem *over, int notches)
    {
        // Taken once, before the first notch, so the wheel keeps turning at the same place even
        // when the item itself scrolls away from it.
        const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        for (int i = 0; i < std::abs(notches); ++i) {
            // One notch is 120 units in Qt, so wheel(item, -20) sends twenty turns of -120. Each
            // one comes to rest before the next.
            test::RenderedTree(window, {}).turnWheel(at, notches > 0 ? 120 : -120);
            ASSERT_TRUE(test::waitForRest(window));
        }
    }

    /// The item lies wholly inside the scrolling area that holds it (not under a bar above
    /// or below it) and inside the window.
    [[nodiscard]] bool inView(const QQuickItem *target) const
    {
        const QRectF box = sceneBox(target);
        // Half a pixel is allowed at each edge for rounding in the layout.
        if (box.top() < -0.5 || box.bottom() > window->height() + 0.5)
            return false;
        // Climbs through all the parents, so with one scrolling area inside another the item must
        // lie within both. Top and bottom are compared here; the last check asks whether the item
        // is shown whole.
        for (QQuickItem *up = target->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable")) {
                const QRectF area = sceneBox(up);
                if (box.top() < area.top() - 0.5 || box.bottom() > area.bottom() + 0.5)
                    return false;
            }
        }
        return test::RenderedTree(window, {}).isShownWhole(target);
    }

    Medicine addMedicine(const QString &name, qint64 stock)
    {
        // One reading of the clock serves both stamps, so a new medicine is created and updated at
        // the same instant.
        const DateTime now = Clock::system().now();
        return wait(container->read(medicineRepositoryProvider)
                        ->createMedicine(Medicine({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                             .medicineName = name,
                                             .stockQuantity = stock,
                                             .createdAt = now,
                                             .updatedAt = now }),
                            clinicId));
    }

    Patient patient;
};

TEST_F(KeyboardAndLayout, TabAndShiftTabMoveOnFromEveryMultiLineFieldAndTypeNoTab)
{
    struct MultiLine
    {
        const char *path;
        const char *screen;
        // Null together with dialog for a field on the page itself; otherwise the button is
        // clicked and the dialog awaited before the field is looked up.
        const char *opener;
        const char *dialog;
        const char *field;
    };
    const MultiLine fields[] = {
        { "/patients/register", "registrationScreen", nullptr, nullptr, "addressField" },
        { "/patients/register", "registrationScreen", nullptr, nullptr, "notesField" },
        { "/patients/:id/new-visit", "newVisitScreen", nullptr, nullptr, "visitSymptoms" },
        { "/patients/:id/new-visit", "newVisitScreen", nullptr, nullptr, "visitDiagnosis" },
        { "/patients/:id/new-visit", "newVisitScreen", nullptr, nullptr, "visitDoctorNotes" },
        { "/expenses", "expensesScreen", "addExpenseButton", "expenseDialog", "expenseDescription" },
        { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog", "invoiceNotes" },
        { "/appointments", "appointmentsScreen", "scheduleAppointmentButton", "appointmentDialog",
            "appointmentNotes" },
        { "/medicines", "medicineManagementScreen", "addMedicineButton", "medicineDialog",
            "medicineInstructions" },
        { "/lab-reports", "labReportsScreen", "labUploadButton", "labReportUploadDialog", "uploadSummary" },
    };
    for (const MultiLine &row : fields) {
        SCOPED_TRACE(std::string(row.path) + " " + row.field);
        QString path = QString::fromLatin1(row.path);
        path.replace(u":id"_s, patient->id);
        // The patient goes along only when the route holds the id, as on the new-visit rows.
        AppServices::instance()->go(
            path, path.contains(patient->id) ? QVariant::fromValue(patient) : QVariant());
        ASSERT_NE(waitFor(row.screen, 10000), nullptr);
        ASSERT_TRUE(test::waitForRest(window));
        if (row.opener) {
            click(item(row.opener));
            ASSERT_TRUE(waitUntil([&] { return dialogOpen(row.dialog); }));
            ASSERT_TRUE(test::waitForRest(window));
        }
        QQuickItem *area = input(row.field);
        ASSERT_NE(area, nullptr);
        // Typing replaces what the field held, so the text is exactly "Line" and can be compared
        // whole at the end.
        type(row.field, u"Line"_s);
        ASSERT_TRUE(area->hasActiveFocus());

        QTest::keyClick(window, Qt::Key_Tab);
        // Some item must have taken the focus: a field that merely lost it, leaving the keyboard
        // nowhere, would not pass.
        EXPECT_TRUE(waitUntil([&] { return !area->hasActiveFocus() && window->activeFocusItem(); }))
            << "Tab stays in the field";
        // Qt reports Shift+Tab as the key Backtab with Shift held. The first returns to the field
        // from the one after it, and the second leaves it backwards.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([&] { return area->hasActiveFocus(); })) << "Shift+Tab does not come back";
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([&] { return !area->hasActiveFocus(); })) << "Shift+Tab stays in the field";
        // A Tab taken as input would leave "Line" with a tab character in it, or replace the text.
        EXPECT_EQ(area->property("text").toString(), u"Line"_s) << "a tab was typed";
        if (row.dialog) {
            QTest::keyClick(window, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !dialogOpen(row.dialog); }));
        }
    }
}

TEST_F(KeyboardAndLayout, TheFirstFieldInErrorComesWhollyIntoViewWithItsLabel)
{
    ASSERT_TRUE(test::resizeTo(window, 1366, 800));
    openPage(u"/patients/register"_s, "registrationScreen");
    QQuickItem *submit = item("patientFormSubmit");
    ASSERT_NE(submit, nullptr);

    // Scrolled to the foot with the name left blank.
    wheel(item("patientFormHeading"), -20);
    grab(u"registration-scrolled"_s);
    // Without this check the test could pass on a form that never scrolled, where the label was in
    // view all along.
    ASSERT_FALSE(inView(item("fullNameFieldLabel"))) << "the form is not scrolled";
    click(submit);
    ASSERT_TRUE(waitUntil([&] { return textOf("fullNameFieldError") == u"Full name is required"_s; }))
        << textOf("fullNameFieldError").toStdString();
    ASSERT_TRUE(test::waitForRest(window));
    // The label, the input and the message are checked one by one, since scrolling to the input
    // alone could leave the label above the edge.
    for (const char *part : { "fullNameFieldLabel", "fullNameFieldInput", "fullNameFieldError" })
        EXPECT_TRUE(inView(item(part))) << part << " is out of view";
    grab(u"registration-first-error-in-view"_s);

    // An age the backend cannot hold, then one of letters, is the first error now: each gets
    // the form's message, in view, and the date of birth beside it stays level with it.
    type("fullNameField", u"Zainab Bibi"_s);
    type("mobileField", u"03111234567"_s);
    // The name and mobile are filled in by now, so the age is the first field to fail. One value
    // is a number too large, the other no number at all.
    for (const QString &age : { u"99999999999"_s, u"abc"_s }) {
        SCOPED_TRACE(age.toStdString());
        type("ageField", age);
        // Both places are noted before the wheel and the click, so the later difference covers the
        // scrolling as well as the message.
        const QRectF birthBefore = sceneBox(item("dateOfBirth"));
        const qreal ageTopBefore = sceneBox(input("ageField")).top();
        wheel(item("patientFormHeading"), -20);
        click(submit);
        EXPECT_TRUE(waitUntil([&] { return textOf("ageFieldError") == u"Enter a valid age"_s; }))
            << textOf("ageFieldError").toStdString();
        ASSERT_TRUE(test::waitForRest(window));
        for (const char *part : { "ageFieldLabel", "ageFieldInput", "ageFieldError" })
            EXPECT_TRUE(inView(item(part))) << part << " is out of view";
        // How far the age field travelled. If its top went from 400 to 280 the shift is -120, and
        // the date of birth must also have moved by -120, give or take half a pixel.
        const qreal shift = sceneBox(input("ageField")).top() - ageTopBefore;
        EXPECT_NEAR(sceneBox(item("dateOfBirth")).top() - birthBefore.top(), shift, 0.5)
            << "the date of birth moved against the age field when the message showed";
        // Equal travel would also hold for two fields that were uneven from the start, so their
        // tops are compared as well.
        EXPECT_NEAR(sceneBox(item("dateOfBirth")).top(), sceneBox(item("ageField")).top(), 0.5);
    }
    grab(u"registration-age-letters"_s);
    // Neither age may have let the form save.
    EXPECT_FALSE(dialogOpen("patientSavedDialog"));
}

TEST_F(KeyboardAndLayout, PickingAMedicineMovesNothingUnderThePointer)
{
    // Both names begin with "Pan", so the search gives two results: one to pick and a neighbour
    // that must stay put.
    addMedicine(u"Panadol"_s, 40);
    addMedicine(u"Panadol Extra"_s, 12);
    for (const int height : { 800, 720 }) {
        SCOPED_TRACE(height);
        // Pairs the heights with widths: 1366 by 800, then 800 by 720.
        ASSERT_TRUE(test::resizeTo(window, height == 800 ? 1366 : 800, height));
        openPage(u"/pharmacy/dispense"_s, "pharmacyDispenseScreen");
        type("pharmacySearch", u"Pan"_s);
        ASSERT_NE(waitFor("pharmacyResult1"), nullptr);
        ASSERT_TRUE(test::waitForRest(window));
        // The places a pointer may be heading for next: the quantity, the dispense button and the
        // second result.
        const char *below[] = { "pharmacyQuantityInput", "pharmacyDispense", "pharmacyResult1" };
        QList<QRectF> before;
        for (const char *name : below)
            before.append(sceneBox(item(name)));

        click(item("pharmacyResult0"));
        // The prefix fits both medicines, so the test does not depend on which of them is listed
        // first.
        ASSERT_TRUE(waitUntil([&] { return textOf("pharmacySelected").startsWith(u"Selected: Panadol"_s); }));
        ASSERT_TRUE(test::waitForRest(window));
        // Compared for equality, without the half pixel allowed elsewhere, because nothing here
        // should shift at all.
        for (int i = 0; i < int(std::size(below)); ++i)
            EXPECT_EQ(sceneBox(item(below[i])), before.at(i)) << below[i] << " moved";
        grab(u"pharmacy-picked-%1"_s.arg(height));

        // The click meant for the quantity lands on it.
        click(item("pharmacyQuantityInput"));
        EXPECT_TRUE(input("pharmacyQuantity")->hasActiveFocus());
        EXPECT_TRUE(item("pharmacyDispense")->isEnabled());
    }
}

TEST_F(KeyboardAndLayout, AnEmptyLabFileIsRefusedWithAClearError)
{
    auto picker = std::make_unique<FakeFilePicker>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It stays
    // usable as long as the services keep this picker.
    FakeFilePicker *files = picker.get();
    AppServices::instance()->setFilePicker(std::move(picker));
    openPage(u"/lab-reports"_s, "labReportsScreen");
    click(item("labUploadButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("labReportUploadDialog"); }));
    ASSERT_TRUE(test::waitForRest(window));
    // The button's text before any pick. It has to be unchanged after the empty file and name the
    // file after the good one.
    const QString unpicked = item("uploadAttach")->property("text").toString();

    // Both picks carry the same file name and differ only in their bytes, so the name cannot be
    // the reason for the refusal.
    files->setNextFile(PickedFile::fromBytes(u"blood-test.pdf"_s, {}));
    click(item("uploadAttach"));
    EXPECT_TRUE(waitUntil([&] { return textOf("uploadError") == u"The chosen file is empty (0 bytes)."_s; }))
        << textOf("uploadError").toStdString();
    EXPECT_EQ(item("uploadAttach")->property("text").toString(), unpicked) << "the empty file was taken";

    // A file with bytes is taken, and the message goes.
    files->setNextFile(PickedFile::fromBytes(u"blood-test.pdf"_s, QByteArray("%PDF-1.4")));
    click(item("uploadAttach"));
    EXPECT_TRUE(waitUntil([&] { return item("uploadError") == nullptr; }));
    EXPECT_TRUE(item("uploadAttach")->property("text").toString().contains(u"blood-test.pdf"_s));
    grab(u"lab-upload-file-taken"_s);
}

TEST_F(KeyboardAndLayout, TheUploadDialogKeepsItsSummaryAndFileWithinReachOnALowWindow)
{
    // Enough patients that the search results take their full room.
    for (int i = 0; i < 6; ++i)
        registerPatient(u"Amina %1"_s.arg(i), u"0300765432%1"_s.arg(i));
    for (const QSize size : { QSize(1366, 800), QSize(800, 720) }) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(test::resizeTo(window, size.width(), size.height()));
        openPage(u"/lab-reports"_s, "labReportsScreen");
        click(item("labUploadButton"));
        ASSERT_TRUE(waitUntil([&] { return dialogOpen("labReportUploadDialog"); }));
        type("uploadPatientSearch", u"Amina"_s);
        // Results count from zero, so this waits for the sixth. Seven patients match: the six
        // added here and Amina Khan from the sign-up step.
        ASSERT_NE(waitFor("uploadResult5"), nullptr);
        ASSERT_TRUE(test::waitForRest(window));
        QQuickItem *dialog = nullptr;
        for (QObject *o : window->findChildren<QObject *>(u"labReportUploadDialog"_s)) {
            // Several objects may bear the name, so the open one is taken. Its content item's
            // parent is the whole dialog, whose lower edge is measured below.
            if (o->property("opened").toBool())
                dialog = o->property("contentItem").value<QQuickItem *>()->parentItem();
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(sceneBox(dialog).bottom(), window->height() + 0.5) << "the dialog runs past the window";
        grab(u"lab-upload-results-%1"_s.arg(size.width()));
        // Reached as a user reaches them: with the wheel, then by keyboard.
        for (const char *name : { "uploadSummaryInput", "uploadAttach" }) {
            // The second round goes on from where the first left the scrolling, and the wheel
            // point is worked out anew from the item's present place.
            wheel(item("uploadReportType"), -10);
            EXPECT_TRUE(inView(item(name))) << name << " is out of reach";
        }
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !dialogOpen("labReportUploadDialog"); }));
    }
}

TEST_F(KeyboardAndLayout, TheSideBarShowsItsAnalyticsCardOnALowWindow)
{
    for (const QSize size : { QSize(1050, 720), QSize(1366, 800), QSize(900, 600) }) {
        SCOPED_TRACE(size.width());
        ASSERT_TRUE(test::resizeTo(window, size.width(), size.height()));
        openPage(u"/dashboard"_s, "dashboardScreen");
        QQuickItem *card = item("analyticsCard");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(inView(card)) << "the analytics card is out of view";
        // At a window height of 720 the card may reach down to 720 - 34 + 0.5 = 686.5.
        EXPECT_LE(sceneBox(card).bottom(), window->height() - 34 + 0.5) << "under the status bar";
        // The entries above it still scroll to the last one.
        QQuickItem *last = item("sidebarEntry:/notifications");
        ASSERT_NE(last, nullptr);
        // The card is checked again after the entries have scrolled to their foot, so it must not
        // scroll out of view with them.
        wheel(item("sidebarScroll"), -20);
        EXPECT_TRUE(inView(last));
        EXPECT_TRUE(inView(card));
    }
    grab(u"sidebar-analytics-900x600"_s);
}

TEST_F(KeyboardAndLayout, OneMedicineResultInThePrescriptionBuilderTakesOnlyItsOwnRoom)
{
    addMedicine(u"Amoxicillin"_s, 30);
    const DateTime now = Clock::system().now();
    // Stored before the page opens, because the route is handed both the patient and the visit.
    // The visit carries the patient's id, which ties the two together.
    const Visit visit
        = wait(container->read(visitRepositoryProvider)
                   ->createVisit(Visit({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                     .patientId = patient->id,
                                     .visitDate = now,
                                     .createdAt = now,
                                     .updatedAt = now }),
                       clinicId));
    ASSERT_TRUE(test::resizeTo(window, 1366, 800));
    AppServices::instance()->go(u"/patients/"_s + patient->id + u"/prescription"_s,
        QVariantMap {
            { u"patient"_s, QVariant::fromValue(patient) }, { u"visit"_s, QVariant::fromValue(visit) } });
    ASSERT_NE(waitFor("rxSearch", 10000), nullptr);
    type("rxSearch", u"Amox"_s);
    QQuickItem *result = waitFor("rxResult0");
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(test::waitForRest(window));
    // The list's lower edge is compared with that of its single result, so a list that kept room
    // for more entries would end further down and fail.
    QQuickItem *list = item("rxResults");
    ASSERT_NE(list, nullptr);
    // The list ends with its one entry; the custom entry under it follows straight on.
    EXPECT_NEAR(sceneBox(list).bottom(), sceneBox(result).bottom(), 1.0) << "blank room under the result";
    grab(u"prescription-one-result"_s);
}

TEST_F(KeyboardAndLayout, TheDarkThemeSetsFieldIconsOnTheFieldsOwnFill)
{
    // Set before the page is opened, and put back at the end of the test.
    AppServices::instance()->setDarkTheme(true);
    openPage(u"/patients/register"_s, "registrationScreen");
    ASSERT_TRUE(test::waitForRest(window));
    const QImage drawn = window->grabWindow();
    // The grabbed image is in device pixels while scene places are not. At a ratio of 2, the scene
    // point (100, 50) is read at pixel (200, 100).
    const qreal ratio = drawn.devicePixelRatio();
    // The name field's person icon: the tile's corner beside the glyph, and the fill beyond it.
    QQuickItem *field = input("fullNameField");
    ASSERT_NE(field, nullptr);
    const QRectF box = sceneBox(field);
    // Lies 6 + 22 - 12 = 16 from the field's left edge and 12 above its middle. The second point
    // is at the same height, 48 from the edge, so the two differ only in how far along the field
    // they are.
    const QPointF tileCorner(box.left() + 6 + 22 - 12, box.center().y() - 12);
    const QPointF fill(box.left() + 6 + 22 + 20, box.center().y() - 12);
    const QColor tile = drawn.pixelColor((tileCorner * ratio).toPoint());
    const QColor plain = drawn.pixelColor((fill * ratio).toPoint());
    // Lightness runs from 0 to 255, so a difference of 2 allows for rounding in the drawing but
    // not for a square of another shade.
    EXPECT_LE(std::abs(tile.lightness() - plain.lightness()), 2)
        << "the icon sits on a lighter square: " << tile.name().toStdString() << " on "
        << plain.name().toStdString();
    grab(u"registration-dark-icons"_s);
    AppServices::instance()->setDarkTheme(false);
}

} // namespace
} // namespace tovira
