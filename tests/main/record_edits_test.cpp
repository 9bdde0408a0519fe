/*
 * Drives the running application through its window and router, then compares what the screens
 * show with what the repositories and providers hold. The cases cover a patient edited from an
 * older page, an appointment whose doctor was renamed, amounts each form must refuse, and an
 * invoice with nothing to pay. Records are set up through the fixture, repositories or action
 * providers, while the behaviour under test is mostly reached by clicks and typing. Because
 * screens update asynchronously, a step that changes the page, a dialog or a list is followed by a
 * wait before the next step relies on it.
 */
#include "core/theme/snack_bar_queue.h"
#include "driven_window_fixture.h"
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
class RecordEdits : public test::DrivenWindowFixture
{
};

// Guards against a profile lower in the page stack handing an outdated record to the edit form.
// Saving such a form, even untouched, would write the old values over newer ones, so the test
// checks both what the form is filled with and what is stored after the save.
TEST_F(RecordEdits, AnEditFromAnOlderProfileKeepsWhatWasSavedOrPulledSince)
{
    const Patient patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    const QString profilePath = u"/patients/"_s + patient->id;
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
    // The three pages are the search, the first profile, and the new profile that took the place
    // of the edit page. Both profiles have the same path, so only the depth tells them apart,
    // which is why going back is checked with arriveAtDepth(2).
    ASSERT_EQ(root->router()->depth(), 3);

    // Back on the first profile: it shows the saved number.
    click(item("appBarBack"));
    ASSERT_TRUE(arriveAtDepth(2));
    // Polled, since the older profile may take a moment to show the new number. The streamed text
    // puts the subtitle actually found into the failure message.
    EXPECT_TRUE(waitUntil([&] { return textOf("profileSubtitle").endsWith(u"03119876543"_s); }))
        << textOf("profileSubtitle").toStdString();
    grab(u"stale-profile-after-back"_s);

    // Edited again from it and saved untouched: the first edit stays.
    click(item("profileEditButton"));
    ASSERT_TRUE(arrive(profilePath + u"/edit"_s));
    ASSERT_NE(waitFor("patientFormSubmit"), nullptr);
    EXPECT_EQ(textOf("mobileField"), u"03119876543"_s);
    // No field is touched before this save, so what reaches storage is what the form was filled
    // with. A form built from the first record would bring back 03001234567.
    click(item("patientFormSubmit"));
    ASSERT_TRUE(arrive(profilePath));
    EXPECT_EQ(storedPatient(patient->id)->fields().mobile, u"03119876543"_s);

    // A change arriving by another path (a pulled row) while the profile is shown.
    click(item("appBarBack"));
    ASSERT_TRUE(arriveAtDepth(2));
    // Starting from the stored fields keeps the mobile number of the first edit. Only the name and
    // address differ, so the final checks can tell that all three values survive together.
    Patient::Fields pulled = storedPatient(patient->id)->fields();
    pulled.fullName = u"Amina Bibi"_s;
    pulled.address = u"Karachi"_s;
    // Writes through the repository without the form or any navigation, so the open profile has to
    // notice the change by itself.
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
    const std::optional<Patient> stored = storedPatient(patient->id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields().fullName, u"Amina Bibi"_s);
    EXPECT_EQ(stored->fields().address, u"Karachi"_s);
    EXPECT_EQ(stored->fields().mobile, u"03119876543"_s);
}

// An appointment holds its doctor's name as text, so renaming the doctor leaves the appointment
// with a name that no longer matches any doctor on record. Editing another field must neither
// blank that name nor swap it for a different one.
TEST_F(RecordEdits, AnAppointmentKeepsItsDoctorAfterTheDoctorWasRenamed)
{
    const Patient patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    const DateTime now = Clock::system().now();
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
                             .patientId = patient->id,
                             .patientName = patient->fullName,
                             .scheduledAt = now.addSecs(86400),
                             .doctorName = u"Dr. Ali"_s,
                             .createdAt = now,
                             .updatedAt = now }))));
    // The copied fields keep the doctor's id, so the update renames the existing doctor instead of
    // describing a second one.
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
    // The reason is the only field changed, so any difference in the doctor's name after saving
    // would come from the dialog itself.
    type("appointmentReason", u"Review"_s);
    click(item("appointmentSaveButton"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen("appointmentDialog"); }));

    const QList<Appointment> all = valueOf(appointmentsProvider);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.front()->doctorName, u"Dr. Ali"_s);
    EXPECT_EQ(all.front()->reason, u"Review"_s);
    EXPECT_TRUE(waitUntil([&] { return textOf("appointmentSubtitle").contains(u" • Dr. Ali • Review"_s); }))
        << textOf("appointmentSubtitle").toStdString();
}

// Runs the same amounts through the expense and invoice forms, then fractions through the medicine
// form's whole-number fields. Each form must refuse them in its own words, stay open and store
// nothing.
TEST_F(RecordEdits, AmountsPastThePaisaOrTheColumnAreRefusedByEachFormsOwnMessageAndWhy)
{
    // These have more than two decimals, whichever way rounding would take them: 0.004 would
    // become 0.00 and 0.005 could become 0.01. The form 1e-3 is 0.001 without a visible decimal
    // point, so counting typed digits would miss it.
    const QStringList pastThePaisa { u"0.001"_s, u"0.004"_s, u"0.005"_s, u"1e-3"_s, u"1.999"_s, u"12.345"_s };
    // These exceed 9,999,999,999.99. The middle one, 9999999999.995, also has three decimals, and
    // the test expects the message about the maximum for it, so the size limit takes precedence
    // over the decimals.
    const QStringList pastTheColumn { u"10000000000"_s, u"9999999999.995"_s, u"1e20"_s };

    openPage(u"/expenses"_s, "expensesScreen");
    click(item("addExpenseButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("expenseDialog"); }));
    // Each message keeps the form's words and says why the amount was refused.
    for (const QString &amount : pastThePaisa + pastTheColumn) {
        SCOPED_TRACE(QString(u"expense "_s + amount).toStdString());
        type("expenseAmountField", amount);
        click(item("expenseDialogSave"));
        EXPECT_EQ(textOf("expenseAmountFieldError"),
            pastThePaisa.contains(amount) ? u"Enter a valid amount (at most two decimals)"_s
                                          : u"Enter a valid amount (at most 9,999,999,999.99)"_s);
        EXPECT_TRUE(dialogOpen("expenseDialog"));
    }
    // Text that is no number and a negative amount get the plain message, since neither the
    // decimals nor the maximum is the reason for refusal.
    for (const QString &amount : { u"abc"_s, u"-10"_s }) {
        type("expenseAmountField", amount);
        click(item("expenseDialogSave"));
        EXPECT_EQ(textOf("expenseAmountFieldError"), u"Enter a valid amount"_s);
    }
    grab(u"expense-sub-paisa-refused"_s);
    type("expenseAmountField", u"0.01"_s);
    click(item("expenseDialogSave"));
    ASSERT_TRUE(waitUntil([&] { return !dialogOpen("expenseDialog"); }));
    const QList<Expense> expenses = valueOf(allExpensesProvider);
    // One expense in the list shows that none of the eleven refused amounts was stored along the
    // way.
    ASSERT_EQ(expenses.size(), 1);
    EXPECT_DOUBLE_EQ(expenses.front()->amount, 0.01);

    registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    openPage(u"/billing"_s, "billingScreen");
    click(item("createInvoiceButton"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen("createInvoiceDialog"); }));
    for (const QString &price : pastThePaisa + pastTheColumn) {
        SCOPED_TRACE(QString(u"unit price "_s + price).toStdString());
        // A name is entered in each round so that the price is the only thing left to refuse.
        type("invoiceItemName", u"Consultation"_s);
        type("invoiceItemPrice", price);
        click(item("invoiceAddItem"));
        EXPECT_EQ(textOf("invoiceDialogError"),
            pastThePaisa.contains(price) ? u"Enter a valid unit price (at most two decimals)."_s
                                         : u"Enter a valid unit price (at most 9,999,999,999.99)."_s);
        // A refused price must not add a line to the draft invoice, so the item is still absent
        // after each round.
        EXPECT_EQ(item("invoiceLine"), nullptr);
    }
    type("invoiceItemPrice", u"abc"_s);
    click(item("invoiceAddItem"));
    EXPECT_EQ(textOf("invoiceDialogError"), u"Enter a valid unit price."_s);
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
    // Stock is counted in whole units, so 12.5 is refused here although the same figure would pass
    // as a money amount.
    for (const QString &stock : { u"0.001"_s, u"1e-3"_s, u"12.5"_s }) {
        SCOPED_TRACE(QString(u"stock "_s + stock).toStdString());
        type("medicineStock", stock);
        click(item("medicineDialogSave"));
        EXPECT_TRUE(
            waitUntil([&] { return textOf("medicineDialogError") == u"Enter a valid stock quantity."_s; }));
        EXPECT_TRUE(dialogOpen("medicineDialog"));
    }
    // A valid stock lets the check get as far as the threshold, whose own message is then
    // expected.
    type("medicineStock", u"12"_s);
    type("medicineThreshold", u"0.001"_s);
    click(item("medicineDialogSave"));
    EXPECT_TRUE(
        waitUntil([&] { return textOf("medicineDialogError") == u"Enter a valid low stock threshold."_s; }));
    grab(u"medicine-fraction-refused"_s);
    EXPECT_TRUE(valueOf(allMedicinesProvider).isEmpty());
}

// With a total of zero there is nothing to pay, so the menu leaves out "paid" and the action
// behind it refuses that status too. Both are tested, because hiding the entry alone would not
// stop a direct request.
TEST_F(RecordEdits, AnInvoiceOfNothingToPayCanBeCancelledButNotMarkedPaid)
{
    const Patient patient = registerPatient(u"Amina Khan"_s, u"03001234567"_s);
    const DateTime now = Clock::system().now();
    const QString invoiceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(
        wait(container->read(invoiceActionProvider)
                 ->create(Invoice({ .id = invoiceId,
                     .patientId = patient->id,
                     .patientName = patient->fullName,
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
    // Waiting for the cancel entry proves the menu is open. Without it, the missing "paid" entry
    // below would also be true of a menu that never appeared.
    ASSERT_TRUE(waitUntil([&] { return item("invoiceStatusEntry_cancelled") != nullptr; }));
    EXPECT_EQ(item("invoiceStatusEntry_paid"), nullptr);
    grab(u"zero-invoice-menu"_s);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(test::waitForRest(window)) << "the menu closes";
    // Asked for anyway (as a menu left open over a changed row would): refused, and said so.
    auto *view = window->findChild<BillingView *>();
    ASSERT_NE(view, nullptr);
    // Row 0 is the only invoice in the list. The call goes straight to the view, past the menu
    // that does not offer this status.
    view->changeStatus(0, u"paid"_s);
    EXPECT_TRUE(waitUntil(
        [&] { return AppServices::instance()->snackBar()->message() == u"Failed to update invoice."_s; }));
    const QList<Invoice> invoices = valueOf(invoicesProvider);
    ASSERT_EQ(invoices.size(), 1);
    // The refusal must leave the stored status as it was, besides showing the message.
    EXPECT_EQ(invoices.front().fields().status, u"pending"_s);
}

} // namespace
} // namespace tovira
