/*
 * Drives the application to its pages and dialogs and measures the items there against AppTheme or
 * fixed numbers. A test picks the theme through AppServices, opens a page with go() and, where
 * needed, a dialog with openDialog(), then searches below the item it got. The measuring helpers
 * work on the item tree: visible() lists the items, within() narrows them to one page or dialog,
 * and sceneBox() puts them in shared coordinates. Measurements come after the window is at rest,
 * since a running transition would still move or fade what is measured. Dialogs are closed before
 * the next page is opened.
 */
#include "app_window_fixture.h"
#include "core/theme/app_theme.h"
#include "support/rendered_tree.h"
#include "support/window_at_rest.h"

#include <QImage>
#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Written out here and not read from AppTheme, so a change of the theme's blue makes the button
// tests fail until this value follows.
const QColor textButtonBlue(0xFF2563EBu);

// Boxes in scene coordinates can be compared even when the items have different parents, as a
// field and its label or a title and its bar may have.
QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Walks up the visual parents, not the QObject owners. An item counts as within itself, and a null
// item or ancestor gives false.
bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

/// The whole application in its window, with the pages and dialogs whose styles the screens
/// share: what is checked is what the window draws (backgrounds, fonts and colours of the
/// items on screen).
class DrawnStyle : public test::AppWindowFixture
{
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        // A skip or failure in the base set-up returns only from that function. Without this test
        // the code below would go on with a window that may be null.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(test::resizeTo(window, 1280, 800));
        signUpNewClinic();
    }

    // The list is built anew on each call, so it shows the page as it is now. Its pointers
    // shouldn't be kept across a change of page or the closing of a dialog.
    QList<QQuickItem *> visible() const
    {
        return test::RenderedTree(window, AppTheme::iconFontFamily()).visibleItems();
    }

    // Finding the screen isn't enough, as it can exist while its page is still sliding in; the
    // wait for rest makes positions and colours final. A failed ASSERT here leaves only go(), and
    // the calling test carries on unless it checks for itself.
    void go(const QString &path, const char *screen)
    {
        AppServices::instance()->go(path);
        ASSERT_NE(waitFor(screen, 10000), nullptr) << path.toStdString();
        ASSERT_TRUE(test::waitForRest(window)) << path.toStdString();
    }

    /// Registers a patient through the registration page and starts a visit for them: the
    /// new visit page is open then, and the patient's id is in its path.
    QString registerAndStartVisit(const QString &name, const QString &mobile)
    {
        // The function returns a value, so the ASSERT macros, which need a void function, can't be
        // used in it. A step that times out gives an empty id instead, and the caller asserts on
        // that.
        go(u"/patients/register"_s, "registrationScreen");
        enter("fullNameFieldInput", name);
        enter("mobileFieldInput", mobile);
        click(item("patientFormSubmit"));
        if (!waitFor("startVisitButton", 10000) || !test::waitForRest(window))
            return {};
        click(item("startVisitButton"));
        if (!waitFor("newVisitScreen", 10000) || !test::waitForRest(window))
            return {};
        // The leading slash makes the first part empty: "/a/42/b" splits into "", "a", "42" and
        // "b", so the id is at index 2. A path with fewer parts gives an empty id.
        const QStringList parts = root->router()->location().split(u'/');
        return parts.size() > 2 ? parts.at(2) : QString();
    }

    // Returns the item that holds the dialog's content, or null if the dialog doesn't open in
    // time. Fields and labels are then looked for below that item, which keeps those of the page
    // behind out of the result.
    QQuickItem *openDialog(const char *button, const char *dialog)
    {
        click(item(button));
        QQuickItem *found = nullptr;
        (void)test::waitUntil([&] {
            // A popup is a QObject and not an item, so it is looked up among the window's objects
            // instead of in the item tree. Its "opened" property turns true only once the opening
            // transition has ended, so a dialog still on its way in isn't taken.
            for (QObject *o : window->findChildren<QObject *>(QString::fromLatin1(dialog))) {
                auto *content = o->property("contentItem").value<QQuickItem *>();
                if (o->property("opened").toBool() && content)
                    found = content->parentItem();
            }
            return found != nullptr;
        });
        // Opened, and the dim layer behind it fully in.
        EXPECT_TRUE(test::waitForRest(window)) << dialog;
        return found;
    }

    /// Every visible field below `root`: drop-downs, and text fields and areas outside them.
    QList<QQuickItem *> fieldsIn(const QQuickItem *root) const
    {
        QList<QQuickItem *> fields;
        for (QQuickItem *each : visible()) {
            const bool field = each->inherits("QQuickTextField") || each->inherits("QQuickTextArea")
                || each->inherits("QQuickComboBox");
            // A drop-down can have a text field as its direct child. Counting that one too would
            // list the same control twice and demand a background and a label of its inner part.
            const bool inDropDown = each->parentItem() && each->parentItem()->inherits("QQuickComboBox");
            if (field && !inDropDown && within(each, root))
                fields.append(each);
        }
        return fields;
    }

    /// The text item of `root` drawn just above a field: its label.
    QQuickItem *labelAbove(const QQuickItem *field, const QQuickItem *root) const
    {
        const QRectF box = sceneBox(field);
        for (QQuickItem *text : visible()) {
            if (!text->inherits("QQuickText") || !within(text, root)
                || text->property("text").toString().isEmpty())
                continue;
            const QRectF r = sceneBox(text);
            // The text may overlap the field's top by 1 and end at most 24 above it: for a field
            // at 100, a bottom edge from 76 to 101 passes. It must also start within the field's
            // width, with 1 to spare on the left, which keeps out the label of a field in the next
            // column. The first match in the order of visible() is taken, not the nearest.
            if (r.bottom() <= box.top() + 1 && box.top() - r.bottom() <= 24 && r.left() >= box.left() - 1
                && r.left() < box.right())
                return text;
        }
        return nullptr;
    }

    /// Problems of the fields below `root`: a field not in the theme's filled and outlined
    /// style, or a label that is not in the one label style.
    QStringList fieldStyleProblems(const QQuickItem *root, bool dark) const
    {
        // Problems are gathered instead of asserted one by one, so a single run names every field
        // that is off. The list is also empty when no field is found below `root`.
        QStringList problems;
        const AppThemeData theme = AppTheme::theme(dark);
        for (const QQuickItem *field : fieldsIn(root)) {
            const QString name = field->objectName().isEmpty()
                ? QString::fromLatin1(field->metaObject()->className())
                : field->objectName();
            auto *background = field->property("background").value<QQuickItem *>();
            // The order of these tests matters: the background is checked for null before its
            // properties are read, and the border object before its width. Radius and fill are
            // compared exactly with the theme's, while any border of 1 or more counts as an
            // outline.
            if (!background || background->property("radius").toReal() != theme.inputRadius
                || background->property("color").value<QColor>() != theme.inputFill
                || background->property("border").value<QObject *>() == nullptr
                || background->property("border").value<QObject *>()->property("width").toReal() < 1)
                problems.append(name + u" is not drawn in the filled, outlined input style"_s);
            const QQuickItem *label = labelAbove(field, root);
            if (!label) {
                problems.append(name + u" has no label above it"_s);
                // Without a label there is no font or colour to read, so the field gets this one
                // problem and the loop moves on.
                continue;
            }
            const QFont font = label->property("font").value<QFont>();
            if (font.pixelSize() != 13 || font.weight() != QFont::Medium
                || label->property("color").value<QColor>() != theme.textPrimary)
                problems.append(name + u"'s label \""_s + label->property("text").toString()
                    + u"\" is not in the field label style"_s);
        }
        return problems;
    }

    /// With TOVIRA_SCREEN_SHOTS set, saves what the window draws under that folder.
    void picture(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        if (folder.isEmpty())
            return;
        EXPECT_TRUE(test::waitForRest(window));
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(u"style-"_s + name + u".png"_s)));
    }

    /// Whether a popup of that name is on the window, opening, open or closing.
    bool dialogShown(const char *name) const
    {
        const QList<QObject *> found = window->findChildren<QObject *>(QString::fromLatin1(name));
        // This reads "visible", which stays true until the closing transition has ended, where
        // openDialog() reads "opened". Waiting for false therefore means that the dialog is fully
        // gone, not just asked to close.
        return std::any_of(
            found.cbegin(), found.cend(), [](const QObject *o) { return o->property("visible").toBool(); });
    }

    /// The cards of the pharmacy's recent dispensings, as placed.
    QList<QRectF> recentCards() const
    {
        // Hidden children and those without height are left out, as a list can hold helper items
        // that draw nothing, and these would upset both the count and the gaps. Cards come in
        // child order. With no list on the page the result is empty, so a test can poll this
        // before the first card exists.
        QList<QRectF> cards;
        if (QQuickItem *list = item("pharmacyRecentList")) {
            for (QQuickItem *card : list->childItems()) {
                if (card->isVisible() && card->height() > 0)
                    cards.append(sceneBox(card));
            }
        }
        return cards;
    }

    /// The lightness of the window's pixel at a point.
    int lightnessAt(QPoint point) const { return window->grabWindow().pixelColor(point).lightness(); }
};

TEST_F(DrawnStyle, FormsDrawFilledOutlinedFieldsUnderOneLabelStyleInBothThemes)
{
    struct Form
    {
        const char *path;
        const char *screen;
        const char *button;
        const char *dialog;
    };
    const Form forms[] = {
        { "/appointments", "appointmentsScreen", "scheduleAppointmentButton", "appointmentDialog" },
        { "/expenses", "expensesScreen", "addExpenseButton", "expenseDialog" },
        { "/medicines", "medicineManagementScreen", "addMedicineButton", "medicineDialog" },
        { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog" },
        { "/patients/register", "registrationScreen", nullptr, nullptr },
    };
    for (const bool dark : { false, true }) {
        AppServices::instance()->setDarkTheme(dark);
        for (const Form &form : forms) {
            const std::string where = std::string(form.path) + (dark ? " dark" : " light");
            SCOPED_TRACE(where);
            go(QString::fromLatin1(form.path), form.screen);
            // The registration form has no button or dialog: the page itself is the form, so the
            // fields are looked for below its screen.
            QQuickItem *root = form.dialog ? openDialog(form.button, form.dialog) : item(form.screen);
            ASSERT_NE(root, nullptr);
            const QStringList problems = fieldStyleProblems(root, dark);
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
            picture(QString::fromLatin1(form.screen) + (dark ? u"-dark"_s : u"-light"_s));
            if (form.dialog) {
                // The dialog has to be gone before the next round, or it would still lie over the
                // page that go() opens and take its clicks.
                QTest::keyClick(window, Qt::Key_Escape);
                ASSERT_TRUE(test::waitForRest(window)) << "the dialog closes";
            }
        }
    }
}

/// The title of the page's app bar: in the large bold title, and 16 from the bar's edge when no
/// back arrow stands before it.
void expectLargeTitle(QQuickItem *screen, bool dark, const std::string &where)
{
    SCOPED_TRACE(where);
    QQuickItem *title = test::QuickFixture::findIn(screen, u"appBarTitle"_s);
    ASSERT_NE(title, nullptr);
    const QFont font = title->property("font").value<QFont>();
    const QFont large = AppTheme::theme(dark).titleLarge;
    EXPECT_EQ(font.pixelSize(), large.pixelSize());
    EXPECT_EQ(font.weight(), QFont::Bold);
    // The arrow has to exist even on pages that don't show it, since the bar is found through it.
    // Only its visibility decides which of the two title rules applies.
    QQuickItem *back = test::QuickFixture::findIn(screen, u"appBarBack"_s);
    ASSERT_NE(back, nullptr);
    // The bar is two levels above the arrow. A new wrapper around the arrow in the app bar would
    // make this point at the wrong item and change the inset.
    QQuickItem *bar = back->parentItem()->parentItem();
    const qreal inset = sceneBox(title).left() - sceneBox(bar).left();
    if (back->isVisible())
        EXPECT_GE(sceneBox(title).left(), sceneBox(back).right());
    else
        EXPECT_GE(inset, 16) << "the title sits " << inset << " from the edge";
}

TEST_F(DrawnStyle, PatientCarePagesKeepTheirMeantTitlesLabelsAndSizes)
{
    const QString patientId = registerAndStartVisit(u"Sana Malik"_s, u"03111234567"_s);
    ASSERT_FALSE(patientId.isEmpty());

    QQuickItem *visit = item("newVisitScreen");
    picture(u"new-visit"_s);
    expectLargeTitle(visit, false, "new visit");
    const QStringList problems = fieldStyleProblems(visit, false);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // These two are looked up by name because fieldStyleProblems() sees only text fields, text
    // areas and drop-downs of the standard classes; a choice built from another control would pass
    // it unchecked.
    for (const char *chosen : { "visitDoctor", "visitType" }) {
        QQuickItem *label = labelAbove(item(chosen), visit);
        ASSERT_NE(label, nullptr) << chosen;
        EXPECT_EQ(label->property("font").value<QFont>().pixelSize(), 13) << chosen;
        EXPECT_EQ(label->property("font").value<QFont>().weight(), QFont::Medium) << chosen;
    }
    ASSERT_NE(item("visitFollowUpBox"), nullptr);
    EXPECT_EQ(item("visitFollowUpBox")->height(), 48) << "as high as the typed fields";

    click(item("visitSave"));
    QQuickItem *builder = waitFor("prescriptionBuilderScreen", 10000);
    ASSERT_NE(builder, nullptr);
    ASSERT_TRUE(test::waitForRest(window));
    expectLargeTitle(builder, false, "prescription");
    enter("rxSearchInput", u"Zinc syrup"_s);
    // The entry may be in the tree while still hidden, so both its existence and its visibility
    // are waited for. The item is looked up again on each try because it may be created or
    // replaced as the search text is handled.
    ASSERT_TRUE(test::waitUntil([this] {
        return item("rxCustomEntry") && item("rxCustomEntry")->isVisible();
    })) << "the typed name is offered as a medicine of its own";
    ASSERT_TRUE(test::waitForRest(window));
    click(item("rxCustomEntry"));
    ASSERT_TRUE(test::waitUntil([this] { return item("rxDuration") && item("rxDuration")->isVisible(); }));
    ASSERT_TRUE(test::waitForRest(window));
    // The width is measured on the parent, the box that the row lays out, and not on the named
    // item inside it.
    EXPECT_EQ(item("rxUnit")->parentItem()->width(), 140) << "the unit takes its meant width";
    EXPECT_GE(item("rxDuration")->width(), 140) << "the duration is not squeezed by the unit";

    // The theme is set before the pages are opened, and the same value goes to expectLargeTitle(),
    // which reads the expected font size from that theme.
    for (const bool dark : { false, true }) {
        AppServices::instance()->setDarkTheme(dark);
        go(u"/patients/"_s + patientId + u"/history"_s, "patientHistoryScreen");
        expectLargeTitle(item("patientHistoryScreen"), dark, dark ? "history dark" : "history");
        go(u"/lab-reports"_s, "labReportsScreen");
        expectLargeTitle(item("labReportsScreen"), dark, dark ? "lab reports dark" : "lab reports");
        go(u"/pharmacy/dispense"_s, "pharmacyDispenseScreen");
        expectLargeTitle(item("pharmacyDispenseScreen"), dark, dark ? "pharmacy dark" : "pharmacy");
    }
}

TEST_F(DrawnStyle, TextButtonsOfTheProfileAndThePharmacyWarningAreTheThemeBlue)
{
    const QString patientId = registerAndStartVisit(u"Imran Qureshi"_s, u"03211234567"_s);
    ASSERT_FALSE(patientId.isEmpty());
    go(u"/patients/"_s + patientId, "patientProfileScreen");
    QStringList buttons;
    for (QQuickItem *each : visible()) {
        // Flat buttons other than the raised AppButton (flat too, it draws its own fill).
        const bool raised = QString::fromLatin1(each->metaObject()->className()).startsWith(u"AppButton"_s);
        // QML class names carry a generated ending after the type's name, which is why the raised
        // button is told by the start of its class name. Buttons without text are passed over, as
        // they have no label to compare.
        if (!each->inherits("QQuickButton") || !each->property("flat").toBool() || raised
            || !within(each, item("patientProfileScreen")) || each->property("text").toString().isEmpty())
            continue;
        for (QQuickItem *text : visible()) {
            // A button can hold more than one text item, such as an icon drawn from a font. Only
            // the one whose text equals the button's is its label.
            if (text->inherits("QQuickText") && within(text, each)
                && text->property("text") == each->property("text")) {
                buttons.append(each->property("text").toString());
                EXPECT_EQ(text->property("color").value<QColor>(), textButtonBlue)
                    << buttons.last().toStdString();
            }
        }
    }
    // Guards the loop above, which would pass without checking a colour if it found no flat button
    // at all.
    EXPECT_TRUE(buttons.contains(u"Add Report"_s)) << buttons.join(u", "_s).toStdString();

    // A medicine with 2 on record, then 5 dispensed: the page asks before the stock goes negative.
    go(u"/medicines"_s, "medicineManagementScreen");
    ASSERT_NE(openDialog("addMedicineButton", "medicineDialog"), nullptr);
    enter("medicineNameInput", u"Panadol"_s);
    enter("medicineStockInput", u"2"_s);
    click(item("medicineDialogSave"));
    // The page is left only after the dialog has closed, so that the medicine is stored before the
    // pharmacy searches for it.
    ASSERT_TRUE(test::waitUntil([this] { return !dialogShown("medicineDialog"); }))
        << "the medicine is saved";
    go(u"/pharmacy/dispense"_s, "pharmacyDispenseScreen");
    // The first round asks for 5 with 2 on record, 3 too many, and the second asks for 5 more.
    // Both are expected to bring up the warning, and both are confirmed, which gives the two cards
    // that the spacing check needs.
    for (int dispensing = 0; dispensing < 2; ++dispensing) {
        enter("pharmacySearchInput", u"Pana"_s);
        ASSERT_NE(waitFor("pharmacyResult0", 10000), nullptr);
        ASSERT_TRUE(test::waitForRest(window));
        click(item("pharmacyResult0"));
        enter("pharmacyQuantityInput", u"5"_s);
        click(item("pharmacyDispense"));
        ASSERT_NE(waitFor("confirmDialogConfirm", 10000), nullptr);
        ASSERT_TRUE(test::waitForRest(window));
        if (dispensing == 0)
            picture(u"pharmacy-warning"_s);
        for (const char *button : { "confirmDialogCancelLabel", "confirmDialogConfirmLabel" })
            EXPECT_EQ(item(button)->property("color").value<QColor>(), textButtonBlue) << button;
        click(item("confirmDialogConfirm"));
        // The list must hold 1 card after the first round and 2 after the second. Waiting for the
        // exact number keeps the next round from starting before this dispensing is recorded.
        ASSERT_TRUE(test::waitUntil([&] { return recentCards().size() == dispensing + 1; }))
            << "dispensing " << dispensing + 1 << " is listed";
        ASSERT_TRUE(test::waitForRest(window));
    }

    // The two dispensings: their cards stand 8 apart.
    const QList<QRectF> cards = recentCards();
    picture(u"pharmacy-recent"_s);
    ASSERT_EQ(cards.size(), 2);
    // QRectF's bottom is its top plus its height, so no correction by one is needed: a card at 100
    // with height 60 ends at 160, and the next must start at 168. This relies on recentCards()
    // giving the upper card first.
    EXPECT_EQ(cards[1].top() - cards[0].bottom(), 8);
}

TEST_F(DrawnStyle, DialogsDarkenThePageInBothThemesAndTheAmountReadsAfterRs)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppServices::instance()->setDarkTheme(dark);
        go(u"/expenses"_s, "expensesScreen");
        // The page has turned to the theme's colours before it is measured.
        ASSERT_TRUE(test::waitUntil([&] { return window->color() == AppTheme::theme(dark).pageBackground; }));
        // In the 1280 by 800 window this is the point (1240, 400), near the right edge at half
        // height. It has to stay clear of the dialog, or the dialog's own colour would be measured
        // instead of the page behind it.
        const QPoint besideTheDialog(window->width() - 40, window->height() / 2);
        const int before = lightnessAt(besideTheDialog);
        ASSERT_NE(openDialog("addExpenseButton", "expenseDialog"), nullptr);
        picture(dark ? u"dialog-over-dark"_s : u"dialog-over-light"_s);
        const int after = lightnessAt(besideTheDialog);
        EXPECT_LT(after, before - 10) << "the page behind the dialog is not darkened";
        // Together the two limits leave a band: a page lightness of 250 must fall below 240 but
        // stay above 50, and one of 20 must fall below 10 but stay above 4. The second limit
        // scales with the page, so it also works in the dark theme.
        EXPECT_GT(after, before / 5) << "the page behind the dialog is hidden, not dimmed";

        QQuickItem *prefix = item("expenseAmountFieldPrefix");
        QQuickItem *input = item("expenseAmountFieldInput");
        ASSERT_NE(prefix, nullptr);
        EXPECT_TRUE(prefix->isVisible());
        EXPECT_EQ(prefix->property("text").toString(), u"Rs."_s);
        enter("expenseAmountFieldInput", u"1500"_s);
        // The typed text begins after the input's left padding, not at its edge. With the input at
        // 500 and a padding of 40 the text starts at 540, so the prefix may reach into the input's
        // box but must end by 540.
        const qreal textStart = sceneBox(input).left() + input->property("leftPadding").toReal();
        EXPECT_LE(sceneBox(prefix).right(), textStart) << "Rs. stands before the amount";
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(test::waitForRest(window)) << "the dialog closes";
    }
}

} // namespace
} // namespace tovira
