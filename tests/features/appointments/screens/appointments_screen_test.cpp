/*
 * Tests appointments at three levels over one stored data set: the time formats and role rule as
 * plain functions, the view and dialog form as objects without a window, and the loaded screen
 * with real clicks. The fixture's helpers write patients, doctors and appointments first, and the
 * tests then read the results back through appointmentsProvider. Writes reach the live list later
 * than the call that made them, so the checks on the view and the screen wait for the state they
 * expect.
 */
#include "core/theme/app_theme.h"
#include "features/auth/providers/auth_providers.h"
#include "features/visits/screens/care_screen_fixture.h"

#include "features/appointments/providers/appointment_providers.h"
#include "features/appointments/screens/appointment_dialog_form.h"
#include "features/appointments/screens/appointments_view.h"
#include "features/dialog_answers.h"
#include "features/doctors/providers/doctor_providers.h"
#include "support/rendered_tree.h"
#include "support/wait_until.h"

#include <QLocale>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::run;

class AppointmentsScreenTest : public test::CareScreenTest
{
protected:
    // The default locale belongs to the whole process and is set before the base fixture builds
    // anything, so that texts such as "9:05 AM" don't depend on the machine.
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        CareScreenTest::SetUp();
    }

    // Stores a patient of its own for each appointment, "p-a1" for "a1", so ids must differ within
    // a test. The time is always 10:00 on the 21st, which the subtitle check relies on. A failed
    // write is reported but doesn't stop the calling test.
    Appointment stored(const QString &id, const QString &status, std::optional<QString> doctor = std::nullopt)
    {
        const Patient patient = storedPatient(u"p-"_s + id);
        Appointment appointment({ .id = id,
            .patientId = patient->id,
            .patientName = patient->fullName,
            .scheduledAt = test::at(21, 10),
            .status = status,
            .doctorName = doctor,
            .createdAt = test::at(20),
            .updatedAt = test::at(20) });
        auto holder = container.read(appointmentActionProvider);
        EXPECT_TRUE(run(holder->create(appointment))) << holder->errorText().toStdString();
        return appointment;
    }
    // The id is made from the name, so two doctors in one test need different names.
    void storedDoctor(const QString &name)
    {
        run(container.read(doctorRepositoryProvider)
                ->createDoctor(Doctor({ .id = u"d-"_s + name,
                                   .fullName = name,
                                   .createdAt = test::at(19),
                                   .updatedAt = test::at(19) }),
                    test::careUser()->clinicId));
    }
    /// Opens the dialog and waits for its state.
    void open(AppointmentDialogForm &form, std::optional<Appointment> existing = std::nullopt)
    {
        // The spy exists before the form opens, because ready may be emitted during open() itself.
        // wait() sees only later signals, hence the count is looked at first.
        QSignalSpy ready(&form, &AppointmentDialogForm::ready);
        form.setContainer(&container);
        form.open(std::move(existing));
        ASSERT_TRUE(ready.count() > 0 || ready.wait(20000));
    }
    QList<Appointment> appointments() { return valueOf(appointmentsProvider); }
    /// The page with the dialog and snack bar layers above it, as the window holds them.
    bool loadWithLayers()
    {
        // Later siblings are drawn above earlier ones, so the dialog and snack bar layers follow
        // the screen.
        return fixture->load(u"Item { anchors.fill: parent\n"
                             "  AppointmentsScreen { objectName: \"screenUnderTest\"; anchors.fill: parent }\n"
                             "  DialogLayer {}\n  SnackBarHost {} }"_s,
                   1280, 720)
            != nullptr;
    }
};

// The card pads day and month to two digits and the field doesn't; in both the hour stays unpadded
// and the minutes keep two digits.
TEST_F(AppointmentsScreenTest, CardAndFieldTimesDifferOnlyInPadding)
{
    const DateTime at = DateTime::fromLocal(QDate(2026, 3, 5), QTime(9, 5));
    EXPECT_EQ(appointmentCardTime(at), u"05/03/2026 9:05 AM"_s);
    EXPECT_EQ(appointmentFieldTime(at), u"5/3/2026 9:05 AM"_s);
}

TEST_F(AppointmentsScreenTest, CheckInButtonsFollowRoleAndStatus)
{
    // A profile without a role may check patients in; of the roles tried here only the doctor may
    // not.
    const struct
    {
        QVariantMap profile;
        bool allowed;
    } roles[] = { { {}, true }, { { { u"role"_s, u"admin"_s } }, true },
        { { { u"role"_s, u"receptionist"_s } }, true }, { { { u"role"_s, u"doctor"_s } }, false } };
    for (const auto &r : roles) {
        SCOPED_TRACE(r.profile.value(u"role"_s).toString().toStdString());
        EXPECT_EQ(canCheckIn(r.profile), r.allowed);
    }

    stored(u"a1"_s, u"scheduled"_s, u"Dr. Imran"_s);
    stored(u"a2"_s, u"checked_in"_s);
    stored(u"a3"_s, u"completed"_s);
    stored(u"a4"_s, u"cancelled"_s);
    AppointmentsView view;
    view.setContainer(&container);
    const AppointmentListModel &cards = *view.appointments();
    (void)QTest::qWaitFor([&] { return cards.rowCount() == 4; }, 20000);
    const auto role = [&](int row, int r) { return cards.data(cards.index(row), r); };
    QStringList flags;
    for (int row = 0; row < cards.rowCount(); ++row) {
        // Each card becomes a short text: "scheduled:CE" offers check-in and can be edited,
        // "checked_in:-E" can only be edited, and "cancelled:--" offers neither.
        flags.append(role(row, AppointmentListModel::StatusRole).toString() + u':'
            + (role(row, AppointmentListModel::CheckInRole).toBool() ? u"C"_s : u"-"_s)
            + (role(row, AppointmentListModel::EditableRole).toBool() ? u"E"_s : u"-"_s));
    }
    // All four appointments have the same time, so the texts are sorted to keep the check
    // independent of the row order.
    flags.sort();
    EXPECT_EQ(
        flags, (QStringList { u"cancelled:--"_s, u"checked_in:-E"_s, u"completed:--"_s, u"scheduled:CE"_s }));
    // A new profile must reach cards already shown, in a single dataChanged signal; without it the
    // views would keep drawing the old buttons.
    QSignalSpy changed(&cards, &QAbstractItemModel::dataChanged);
    view.setProfile({ { u"role"_s, u"doctor"_s } });
    EXPECT_EQ(changed.size(), 1);
    for (int row = 0; row < cards.rowCount(); ++row)
        EXPECT_FALSE(role(row, AppointmentListModel::CheckInRole).toBool());
    const auto first = view.appointment(u"a1"_s);
    ASSERT_TRUE(first);
    for (int row = 0; row < cards.rowCount(); ++row) {
        // The row is looked up by id because its position isn't fixed. Only this appointment was
        // stored with "Dr. Imran", whose name ends the subtitle.
        if (role(row, AppointmentListModel::IdRole) == u"a1"_s) {
            EXPECT_EQ(role(row, AppointmentListModel::SubtitleRole).toString(),
                u"21/03/2026 10:00 AM • Dr. Imran"_s);
        }
    }
}

// Walks one form through two refused saves and one that succeeds. Text in the patient field is
// never enough: a save needs a result that was picked and not typed over since.
TEST_F(AppointmentsScreenTest, NewAppointmentNeedsAPatientFromTheSearchAndSavesTrimmedTexts)
{
    const Patient patient = storedPatient(u"p1"_s);
    AppointmentDialogForm form;
    open(form);
    EXPECT_EQ(form.title(), u"Schedule Appointment"_s);
    // A new appointment is proposed one hour, 3600 seconds, after the fixture's clock.
    EXPECT_EQ(form.scheduledAt(), clock.now().addSecs(3600));
    EXPECT_EQ(form.status(), u"scheduled"_s);

    run(form.handleSave());
    EXPECT_EQ(form.errorText(), u"Please select a patient from the search results."_s);

    // Types like a user and then waits until the form is no longer searching, so the results can
    // be read right after it returns.
    const auto search = [&](const QString &text) {
        form.typePatient(text);
        return test::waitUntil([&] { return !form.searching(); });
    };
    ASSERT_TRUE(search(u"   "_s));
    EXPECT_EQ(form.results()->rowCount(), 0) << "spaces only: no search";

    ASSERT_TRUE(search(patient->fullName.left(3)));
    ASSERT_EQ(form.results()->rowCount(), 1);
    form.selectResult(0);
    EXPECT_EQ(form.selectedText(), u"Selected: "_s + patient->fullName);
    EXPECT_EQ(form.selectedId(), patient->id);
    EXPECT_EQ(form.patientText(), patient->fullName);
    EXPECT_EQ(form.results()->rowCount(), 0);

    // One more letter makes the text differ from the chosen patient's name, so the id behind it
    // must not be saved.
    form.typePatient(patient->fullName + u"x"_s);
    EXPECT_TRUE(form.selectedText().isEmpty()) << "typing again drops the selection";
    run(form.handleSave());
    EXPECT_EQ(form.errorText(), u"Please select a patient from the search results."_s);

    ASSERT_TRUE(search(patient->fullName.left(3)));
    form.selectResult(0);
    // The two texts show both sides of trimming: a reason of spaces only is stored as no reason at
    // all, while the notes lose just their outer spaces.
    form.setReason(u"  "_s);
    form.setNotes(u"  bring reports  "_s);
    QSignalSpy saved(&form, &AppointmentDialogForm::saved);
    run(form.handleSave());
    ASSERT_EQ(saved.count(), 1) << form.errorText().toStdString();
    EXPECT_EQ(saved.first().first().toString(), u"Appointment scheduled."_s);
    const QList<Appointment> all = appointments();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->patientId, patient->id);
    EXPECT_EQ(all.first()->reason, std::nullopt);
    EXPECT_EQ(all.first()->notes, u"bring reports"_s);
    EXPECT_EQ(all.first()->doctorName, std::nullopt);
}

// The stored name "Dr. Ali" matches no active doctor, so the form adds it as an entry of its own.
// The choices are then 0 for "Not specified", 1 for the stored name and 2 for the active doctor.
// Without that entry, saving an unrelated change would lose the name.
TEST_F(AppointmentsScreenTest, EditingKeepsADoctorNameNoActiveDoctorHasUnlessAnotherIsChosen)
{
    // "Dr. Ali" was renamed "Dr. Ali Raza" after the appointment was made.
    storedDoctor(u"Dr. Ali Raza"_s);
    const struct
    {
        const char *what;
        int choice; // -1: left as shown
        std::optional<QString> stored;
    } cases[] = {
        { "left as shown", -1, u"Dr. Ali"_s },
        { "Not specified chosen", 0, std::nullopt },
        { "the renamed doctor chosen", 2, u"Dr. Ali Raza"_s },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits a new appointment, a1 to a3, because the save before it has already
        // changed its own row.
        const Appointment existing = stored(u"a"_s + QString::number(++n), u"confirmed"_s, u"Dr. Ali"_s);
        AppointmentDialogForm form;
        open(form, existing);
        EXPECT_EQ(form.title(), u"Edit Appointment"_s);
        EXPECT_EQ(form.doctorChoices(), QStringList({ u"Not specified"_s, u"Dr. Ali"_s, u"Dr. Ali Raza"_s }));
        EXPECT_EQ(form.doctorIndex(), 1);
        // With -1 the selection isn't touched, so the save must write back the name the form was
        // opened with.
        if (c.choice >= 0)
            form.setDoctorIndex(c.choice);
        form.setReason(u"Review"_s);
        QSignalSpy saved(&form, &AppointmentDialogForm::saved);
        run(form.handleSave());
        ASSERT_EQ(saved.count(), 1) << form.errorText().toStdString();
        EXPECT_EQ(saved.first().first().toString(), u"Appointment updated."_s);
        std::optional<Appointment> row;
        // The list also holds the rows of the earlier cases, so the edited one is found by its id.
        for (const Appointment &a : appointments())
            if (a->id == existing->id)
                row = a;
        ASSERT_TRUE(row);
        EXPECT_EQ(row->fields().doctorName, c.stored);
        EXPECT_EQ(row->fields().reason, u"Review"_s);
        // An edit must carry over the time of creation and not stamp a new one.
        EXPECT_EQ(row->fields().createdAt, existing->createdAt);
    }
}

TEST_F(AppointmentsScreenTest, AnAppointmentWithoutADoctorOrWithAnActiveOneOffersNoExtraEntry)
{
    storedDoctor(u"Dr. Imran"_s);
    for (const std::optional<QString> &doctor :
        { std::optional<QString>(), std::optional<QString>(u"Dr. Imran"_s) }) {
        SCOPED_TRACE(doctor.value_or(u"none"_s).toStdString());
        AppointmentDialogForm form;
        // The last four letters keep the ids apart: "b-none" and "b-mran".
        open(form, stored(u"b-"_s + doctor.value_or(u"none"_s).right(4), u"scheduled"_s, doctor));
        EXPECT_EQ(form.doctorChoices(), QStringList({ u"Not specified"_s, u"Dr. Imran"_s }));
        // A name that an active doctor has selects that doctor's own entry, so it isn't listed
        // twice; no doctor selects "Not specified".
        EXPECT_EQ(form.doctorIndex(), doctor ? 1 : 0);
    }
}

TEST_F(AppointmentsScreenTest, DatePickerSpansYesterdayToAYearAhead)
{
    AppointmentDialogForm form;
    open(form);
    form.pickDateTime();
    const QVariantMap request = openDialog();
    ASSERT_FALSE(request.isEmpty());
    DatePickerModel *picker = AppServices::instance()->dialogs()->datePicker();
    ASSERT_NE(picker, nullptr);
    // The fixture's day is 20 March 2026, so the range runs from the 19th to the same day a year
    // later.
    EXPECT_EQ(picker->firstDate(), QDate(2026, 3, 19));
    EXPECT_EQ(picker->lastDate(), QDate(2027, 3, 20));
    AppServices::instance()->dialogs()->dismiss(request.value(u"id"_s).toInt());
    // Gives the dismissed dialog's answer time to reach the form; checked earlier, the time would
    // be unchanged whatever the form did with it.
    ASSERT_TRUE(test::waitPastAnswers());
    EXPECT_EQ(form.scheduledAt(), clock.now().addSecs(3600)) << "abandoned: unchanged";
}

TEST_F(AppointmentsScreenTest, ScreenLoadsWithoutWarningsAndShowsTheEmptyList)
{
    ASSERT_NE(load(u"AppointmentsScreen"_s), nullptr);
    (void)QTest::qWaitFor([&] { return visible("appointmentsEmpty"); }, 20000);
    // The wait above drops its result, so this check is what fails if the empty list never
    // appears.
    EXPECT_TRUE(visible("appointmentsEmpty"));
    EXPECT_TRUE(visible("scheduleAppointmentButton"));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// Drives check-in and cancel with clicks on the drawn items, and checks both the message shown and
// the status in the live list, since either could be right without the other.
TEST_F(AppointmentsScreenTest, CheckInAndCancelGoThroughTheDrawnCardAndDialog)
{
    const Appointment appointment = stored(u"a1"_s, u"scheduled"_s);
    ASSERT_TRUE(loadWithLayers());
    fixture->settle();
    // Gives an empty text while no snack bar exists, so that the waits can poll it from the start.
    const auto snackText = [&] {
        QQuickItem *bar = fixture->findItem("snackBarText");
        return bar ? bar->property("text").toString() : QString();
    };
    // Reads the status from the provider and not from the card, so it shows what was stored rather
    // than what was drawn.
    const auto status = [&] {
        for (const Appointment &each : appointments()) {
            if (each->id == u"a1"_s)
                return each->status;
        }
        return QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture->findItem("checkIn_a1") != nullptr; }, 20000));

    fixture->click(fixture->findItem("checkIn_a1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !snackText().isEmpty(); }, 20000));
    EXPECT_EQ(snackText(), appointment->patientName + u" checked in."_s);
    // The live list reads the written row again off the interface thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == u"checked_in"_s; }, 20000))
        << status().toStdString();
    // The first message is removed before the cancel, so it can't stand in the way of the next
    // one.
    AppServices::instance()->snackBar()->dismissCurrent();

    // A checked-in appointment keeps its cancel button; the question is drawn as written.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture->findItem("cancel_a1") && fixture->findItem("cancel_a1")->isVisible(); },
        20000));
    fixture->click(fixture->findItem("cancel_a1"));
    QObject *dialog = fixture->find<QObject>("confirmDialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog counts as opened only after its opening transition; its texts are read and its
    // button is clicked after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 20000));
    EXPECT_EQ(dialog->property("title").toString(), u"Cancel appointment?"_s);
    EXPECT_EQ(
        shown("confirmDialogMessage"), u"Cancel the appointment for "_s + appointment->patientName + u"?"_s);
    EXPECT_EQ(shown("confirmDialogCancel"), u"No"_s);
    EXPECT_EQ(shown("confirmDialogConfirm"), u"Yes, Cancel"_s);
    EXPECT_EQ(
        test::RenderedTree(fixture->window(), AppTheme::iconFontFamily()).textProblems(), QStringList());

    fixture->click(fixture->findItem("confirmDialogConfirm"));
    // The wait is for the exact text, as a snack bar that merely isn't empty could still show the
    // check-in's message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackText() == u"Appointment cancelled."_s; }, 20000))
        << snackText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status() == u"cancelled"_s; }, 20000)) << status().toStdString();
}

// Covers the drawn side of the patient search: the result must appear as a row, and a click on
// that row must select the patient in the form. Opening and typing go directly through the form
// object.
TEST_F(AppointmentsScreenTest, DialogDrawsTheFoundPatientsAndATapSelectsOne)
{
    const Patient patient = storedPatient(u"p1"_s);
    ASSERT_TRUE(loadWithLayers());
    fixture->settle();
    auto *form = fixture->find<AppointmentDialogForm>("appointmentDialogForm");
    ASSERT_NE(form, nullptr);
    form->openNew();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("appointmentPatient"); }, 20000));
    form->typePatient(patient->fullName.left(3));
    // The search and the drawing of its rows both take time, so the click waits until the first
    // row can be seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("appointmentResult_0"); }, 20000));
    fixture->click(fixture->findItem("appointmentResult_0"));
    EXPECT_EQ(form->selectedId(), patient->id);
    EXPECT_EQ(shown("appointmentSelected"), u"Selected: "_s + patient->fullName);
    // The found patients' box stays, at no height, so that it lays out the next search's rows.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture->findItem("appointmentResults")->height() == 0; }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

} // namespace
} // namespace tovira
