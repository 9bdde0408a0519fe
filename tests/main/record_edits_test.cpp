#include "app_window_fixture.h"
#include "core/theme/snack_bar_queue.h"
#include "features/appointments/providers/appointment_providers.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/billing/screens/billing_view.h"
#include "features/doctors/providers/doctor_providers.h"
#include "features/expenses/providers/expense_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "repositories/patient_repository.h"

#include <QCoroTask>
#include <QQuickItem>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// Records edited in the running application, through its router and window, the way staff
/// meet them: a page left below another, a doctor renamed since, amounts typed past the paisa.
class RecordEdits : public test::SignedUpWindowFixture
{
protected:
    Patient registerPatient(const QString &name, const QString &mobile)
    {
        const Patient patient({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .fullName = name,
            .mobile = mobile,
            .address = u"Lahore"_s });
        return wait(container->read(patientRepositoryProvider)->registerPatient(patient, clinicId, userId));
    }
    std::optional<Patient> storedPatient(const QString &id)
    {
        return wait(container->read(patientRepositoryProvider)->getPatientById(id, clinicId));
    }

    /// The named item the window shows: pages left below the top one keep theirs, hidden.
    QQuickItem *item(const char *name) const { return shownItem(QString::fromLatin1(name)); }
    QQuickItem *waitFor(const char *name, int timeoutMs = 10000)
    {
        QQuickItem *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = item(name)) != nullptr; }, timeoutMs);
        return found;
    }

    /// The field's own text input: "<name>Input" of a labelled field, else the named item.
    QQuickItem *input(const char *field) const
    {
        const QByteArray inner = QByteArray(field) + "Input";
        QQuickItem *found = item(inner.constData());
        return found ? found : item(field);
    }
    [[nodiscard]] QString textOf(const char *name) const
    {
        QQuickItem *found = input(name);
        return found ? found->property("text").toString() : QString();
    }
    /// Clicks into the field, selects what it holds and types the text with the keyboard.
    void type(const char *field, const QString &text)
    {
        SCOPED_TRACE(field);
        typeInto(input(field), text);
    }
    /// Whether the named dialog is open on the window.
    bool dialogOpen(const char *name) const
    {
        for (QObject *o : window->findChildren<QObject *>(QString::fromLatin1(name))) {
            if (o->property("opened").toBool())
                return true;
        }
        return false;
    }
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs = test::patienceMs)
    {
        return test::waitUntil(condition, timeoutMs);
    }
    /// Waits for the router to stand on the location and the page's transition to end.
    bool arrive(const QString &location)
    {
        return waitForLocation(location, 10000) && test::waitForRest(window);
    }
    /// Waits for the page stack to have that depth and the transition to end.
    bool arriveAtDepth(int depth)
    {
        return waitUntil([&] { return root->router()->depth() == depth; }) && test::waitForRest(window);
    }
    /// The page at a location, reached through the router.
    void openPage(const QString &location, const char *screen)
    {
        AppServices::instance()->go(location);
        ASSERT_NE(waitFor(screen, 10000), nullptr) << screen;
        ASSERT_TRUE(test::waitForRest(window)) << screen;
    }
    /// With TOVIRA_SCREEN_SHOTS set, saves what the window draws under that folder.
    void grab(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        if (folder.isEmpty())
            return;
        EXPECT_TRUE(test::waitForRest(window));
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name + u".png"_s)));
    }
};

TEST_F(RecordEdits, AnEditFromAnOlderProfileKeepsWhatWasSavedOrPulledSince)
{
    const Patient patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    const QString profilePath = u"/patients/"_s + patient.id();
    openPage(u"/patients/search"_s, "searchScreen");
    ASSERT_NE(waitFor("patientCard0"), nullptr);
    click(item("patientCard0"));
    ASSERT_TRUE(arrive(profilePath));

    // Edited and saved: a new profile replaces the edit page, over the first one.
    click(waitFor("profileEditButton"));
    ASSERT_TRUE(arrive(profilePath + u"/edit"_s));
    ASSERT_NE(waitFor("patientFormSubmit"), nullptr);
    type("mobileField", u"03119876543"_s);
    click(item("patientFormSubmit"));
    ASSERT_TRUE(arrive(profilePath));
    ASSERT_EQ(root->router()->depth(), 3);

    // Back on the first profile: it shows the saved number.
    click(item("appBarBack"));
    ASSERT_TRUE(arriveAtDepth(2));
    EXPECT_TRUE(waitUntil([&] { return textOf("profileSubtitle").endsWith(u"03119876543"_s); }))
        << textOf("profileSubtitle").toStdString();
    grab(u"stale-profile-after-back"_s);

    // Edited again from it and saved untouched: the first edit stays.
    click(item("profileEditButton"));
    ASSERT_TRUE(arrive(profilePath + u"/edit"_s));
    ASSERT_NE(waitFor("patientFormSubmit"), nullptr);
    EXPECT_EQ(textOf("mobileField"), u"03119876543"_s);
    click(item("patientFormSubmit"));
    ASSERT_TRUE(arrive(profilePath));
    EXPECT_EQ(storedPatient(patient.id())->mobile(), u"03119876543"_s);

    // A change arriving by another path (a pulled row) while the profile is shown.
    click(item("appBarBack"));
    ASSERT_TRUE(arriveAtDepth(2));
    Patient::Fields pulled = storedPatient(patient.id())->fields();
    pulled.fullName = u"Amina Bibi"_s;
    pulled.address = u"Karachi"_s;
    wait(container->read(patientRepositoryProvider)->updatePatient(Patient(pulled), clinicId));
    EXPECT_TRUE(waitUntil([&] { return textOf("profileName") == u"Amina Bibi"_s; }))
        << textOf("profileName").toStdString();
    click(item("profileEditButton"));
    ASSERT_TRUE(arrive(profilePath + u"/edit"_s));
    ASSERT_NE(waitFor("patientFormSubmit"), nullptr);
    EXPECT_EQ(textOf("patientFormHeading"), u"Edit Amina Bibi"_s);
    EXPECT_EQ(textOf("fullNameField"), u"Amina Bibi"_s);
    EXPECT_EQ(textOf("addressField"), u"Karachi"_s);
    grab(u"stale-profile-edit-after-pull"_s);
    click(item("patientFormSubmit"));
    ASSERT_TRUE(arrive(profilePath));
    const std::optional<Patient> stored = storedPatient(patient.id());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fullName(), u"Amina Bibi"_s);
    EXPECT_EQ(stored->address(), u"Karachi"_s);
    EXPECT_EQ(stored->mobile(), u"03119876543"_s);
}

TEST_F(RecordEdits, AnAppointmentKeepsItsDoctorAfterTheDoctorWasRenamed)
{
    const Patient patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    const DateTime now = DateTime::now();
    const Doctor doctor
        = wait(container->read(doctorRepositoryProvider)
                   ->createDoctor(Doctor({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                      .fullName = u"Dr. Ali"_s,
                                      .createdAt = now,
                                      .updatedAt = now }),
                       clinicId));
    const QString appointmentId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(wait(container->read(appointmentActionProvider)
                         ->create(Appointment({ .id = appointmentId,
                             .patientId = patient.id(),
                             .patientName = patient.fullName(),
                             .scheduledAt = now.addSecs(86400),
                             .doctorName = u"Dr. Ali"_s,
                             .createdAt = now,
                             .updatedAt = now }))));
    Doctor::Fields renamed = doctor.fields();
    renamed.fullName = u"Dr. Ali Raza"_s;
    wait(container->read(doctorRepositoryProvider)->updateDoctor(Doctor(renamed), clinicId));

    openPage(u"/appointments"_s, "appointmentsScreen");
    const QByteArray edit = "edit_" + appointmentId.toLatin1();
    click(waitFor(edit.constData()));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("appointmentDialog"); }));
    // The dialog's lists (the doctors to choose from) have loaded.
    ASSERT_TRUE(test::waitForRest(window));
    EXPECT_EQ(item("appointmentDoctor")->property("displayText").toString(), u"Dr. Ali"_s);
    grab(u"renamed-doctor-dialog"_s);
    type("appointmentReason", u"Review"_s);
    click(item("appointmentSaveButton"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen("appointmentDialog"); }));

    const QList<Appointment> all = valueOf(appointmentsProvider);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.front().doctorName(), u"Dr. Ali"_s);
    EXPECT_EQ(all.front().reason(), u"Review"_s);
    EXPECT_TRUE(waitUntil([&] { return textOf("appointmentSubtitle").contains(u" • Dr. Ali • Review"_s); }))
        << textOf("appointmentSubtitle").toStdString();
}

TEST_F(RecordEdits, AmountsPastThePaisaAreRefusedByEachFormsOwnMessage)
{
    const QStringList pastThePaisa { u"0.001"_s, u"0.004"_s, u"0.005"_s, u"1e-3"_s, u"1.999"_s, u"12.345"_s };

    openPage(u"/expenses"_s, "expensesScreen");
    click(item("addExpenseButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("expenseDialog"); }));
    for (const QString &amount : pastThePaisa) {
        SCOPED_TRACE(QString(u"expense "_s + amount).toStdString());
        type("expenseAmountField", amount);
        click(item("expenseDialogSave"));
        EXPECT_EQ(textOf("expenseAmountFieldError"), u"Enter a valid amount"_s);
        EXPECT_TRUE(dialogOpen("expenseDialog"));
    }
    grab(u"expense-sub-paisa-refused"_s);
    type("expenseAmountField", u"0.01"_s);
    click(item("expenseDialogSave"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen("expenseDialog"); }));
    const QList<Expense> expenses = valueOf(allExpensesProvider);
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_DOUBLE_EQ(expenses.front().amount(), 0.01);

    registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    openPage(u"/billing"_s, "billingScreen");
    click(item("createInvoiceButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("createInvoiceDialog"); }));
    for (const QString &price : pastThePaisa) {
        SCOPED_TRACE(QString(u"unit price "_s + price).toStdString());
        type("invoiceItemName", u"Consultation"_s);
        type("invoiceItemPrice", price);
        click(item("invoiceAddItem"));
        EXPECT_EQ(textOf("invoiceDialogError"), u"Enter a valid unit price."_s);
        EXPECT_EQ(item("invoiceLine"), nullptr);
    }
    grab(u"invoice-sub-paisa-refused"_s);
    type("invoiceItemPrice", u"0.01"_s);
    click(item("invoiceAddItem"));
    EXPECT_TRUE(waitUntil([&] { return item("invoiceLine") != nullptr; }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen("createInvoiceDialog"); }));

    openPage(u"/medicines"_s, "medicineManagementScreen");
    click(item("addMedicineButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("medicineDialog"); }));
    type("medicineName", u"Panadol"_s);
    for (const QString &stock : { u"0.001"_s, u"1e-3"_s, u"12.5"_s }) {
        SCOPED_TRACE(QString(u"stock "_s + stock).toStdString());
        type("medicineStock", stock);
        click(item("medicineDialogSave"));
        EXPECT_TRUE(
            waitUntil([&] { return textOf("medicineDialogError") == u"Enter a valid stock quantity."_s; }));
        EXPECT_TRUE(dialogOpen("medicineDialog"));
    }
    type("medicineStock", u"12"_s);
    type("medicineThreshold", u"0.001"_s);
    click(item("medicineDialogSave"));
    EXPECT_TRUE(
        waitUntil([&] { return textOf("medicineDialogError") == u"Enter a valid low stock threshold."_s; }));
    grab(u"medicine-fraction-refused"_s);
    EXPECT_TRUE(valueOf(allMedicinesProvider).isEmpty());
}

TEST_F(RecordEdits, AnInvoiceOfNothingToPayCanBeCancelledButNotMarkedPaid)
{
    const Patient patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    const DateTime now = DateTime::now();
    const QString invoiceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(
        wait(container->read(invoiceActionProvider)
                 ->create(Invoice({ .id = invoiceId,
                     .patientId = patient.id(),
                     .patientName = patient.fullName(),
                     .createdAt = now,
                     .updatedAt = now,
                     .status = u"pending"_s,
                     .items = { InvoiceItem({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                         .invoiceId = invoiceId,
                         .itemName = u"Follow-up"_s,
                         .quantity = 1,
                         .unitPrice = 0,
                         .createdAt = now }) } }))));
    openPage(u"/billing"_s, "billingScreen");
    click(waitFor("invoiceStatusMenu"));
    ASSERT_TRUE(waitUntil([&] { return item("invoiceStatusEntry_cancelled") != nullptr; }));
    EXPECT_EQ(item("invoiceStatusEntry_paid"), nullptr);
    grab(u"zero-invoice-menu"_s);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitForRest(window)) << "the menu closes";
    // Asked for anyway (as a menu left open over a changed row would): refused, and said so.
    auto *view = window->findChild<BillingView *>();
    ASSERT_NE(view, nullptr);
    view->changeStatus(0, u"paid"_s);
    EXPECT_TRUE(waitUntil(
        [&] { return AppServices::instance()->snackBar()->message() == u"Failed to update invoice."_s; }));
    const QList<Invoice> invoices = valueOf(invoicesProvider);
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(invoices.front().fields().status, u"pending"_s);
}

} // namespace
} // namespace tovira
