/*
 * Walks eight forms through two themes and two window sizes and saves a picture of each, 32 in
 * all. A table gives each form's route and, where the form is a dialog, the button that opens it.
 * The loop opens the page, waits for it to rest, opens the dialog if there is one, grabs the
 * window and closes the dialog again.
 */
#include "driven_window_fixture.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// Pictures of the forms as staff see them, in both themes at a desktop and a small window, for
/// a person to look at: only with TOVIRA_SCREEN_SHOTS set.
class FormShots : public test::DrivenWindowFixture
{
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp, so an ordinary run neither starts the
        // application nor signs up a clinic for this test.
        if (qEnvironmentVariableIsEmpty("TOVIRA_SCREEN_SHOTS"))
            GTEST_SKIP() << "pictures only: set TOVIRA_SCREEN_SHOTS to a folder";
        DrivenWindowFixture::SetUp();
    }
};

TEST_F(FormShots, TheFormsInBothThemesAtTwoSizes)
{
    const Patient patient = registerPatient(u"عائشہ بی بی"_s, u"03001234567"_s);
    struct Form
    {
        const char *name;
        QString path;
        const char *screen;
        // Null together with dialog when the page itself is the form; otherwise both are set,
        // since one opens what the other names for the waits.
        const char *opener;
        const char *dialog;
    };
    const Form forms[] = {
        { "registration", u"/patients/register"_s, "registrationScreen", nullptr, nullptr },
        { "new-visit", u"/patients/"_s + patient->id + u"/new-visit"_s, "newVisitScreen", nullptr, nullptr },
        { "pharmacy", u"/pharmacy/dispense"_s, "pharmacyDispenseScreen", nullptr, nullptr },
        { "expenses", u"/expenses"_s, "expensesScreen", "addExpenseButton", "expenseDialog" },
        { "medicines", u"/medicines"_s, "medicineManagementScreen", "addMedicineButton", "medicineDialog" },
        { "invoice", u"/billing"_s, "billingScreen", "createInvoiceButton", "createInvoiceDialog" },
        { "appointment", u"/appointments"_s, "appointmentsScreen", "scheduleAppointmentButton",
            "appointmentDialog" },
        { "lab-upload", u"/lab-reports"_s, "labReportsScreen", "labUploadButton", "labReportUploadDialog" },
    };
    for (const bool dark : { false, true }) {
        AppServices::instance()->setDarkTheme(dark);
        for (const QSize size : { QSize(1366, 800), QSize(800, 720) }) {
            ASSERT_TRUE(test::resizeTo(window, size.width(), size.height()));
            for (const Form &form : forms) {
                SCOPED_TRACE(form.name);
                // Only the new-visit path holds the patient's id, so only that page is handed the
                // patient; the others get an empty QVariant.
                AppServices::instance()->go(
                    form.path, form.path.contains(patient->id) ? QVariant::fromValue(patient) : QVariant());
                ASSERT_NE(waitFor(form.screen, 10000), nullptr);
                ASSERT_TRUE(test::waitForRest(window));
                // The name keeps the combinations apart, for instance form-expenses-dark-800x720.
                const QString name
                    = u"form-%1-%2-%3x%4"_s.arg(QString::fromLatin1(form.name), dark ? u"dark"_s : u"light"_s,
                        QString::number(size.width()), QString::number(size.height()));
                if (form.opener) {
                    click(item(form.opener));
                    ASSERT_TRUE(waitUntil([&] { return dialogOpen(form.dialog); }));
                }
                grab(name);
                if (form.dialog) {
                    // Closed before the next page opens, so that the dialog does not lie over the
                    // next picture.
                    QTest::keyClick(window, Qt::Key_Escape);
                    ASSERT_TRUE(waitUntil([&] { return !dialogOpen(form.dialog); }));
                    ASSERT_TRUE(test::waitForRest(window));
                }
            }
        }
    }
    AppServices::instance()->setDarkTheme(false);
}

} // namespace
} // namespace tovira
