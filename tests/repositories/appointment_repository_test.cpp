/*
 * Drives appointment writes through the notifier and reads the list, today's count, the trend and
 * the coming week back through live providers, all over one temporary database. Writes made
 * through the notifier take their clinic from the signed-in session, while writes made straight on
 * the repository name a clinic, which lets a test plant rows of another one. Stored columns are
 * read with plain SQL, so the pending operation in local_op is checked apart from the repository's
 * own reading. The fixture's clock and its signedIn flag decide what "today" and "signed in" mean.
 */
#include "clinic_operations_fixture.h"

#include "features/appointments/providers/appointment_providers.h"
#include "repositories/patient_repository.h"
#include "services/local_db/sql/sql_errors.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

// Leaves the patient name unset, so a name seen in a list was looked up from the patients table.
// Both timestamps are fixed at 1 March and play no part in the date windows.
Appointment appointment(
    const QString &id, const QString &patientId, DateTime when, const QString &status = u"scheduled"_s)
{
    return Appointment({ .id = id,
        .patientId = patientId,
        .scheduledAt = when,
        .status = status,
        .reason = u"Checkup"_s,
        .createdAt = test::at(1),
        .updatedAt = test::at(1) });
}

class AppointmentAccess : public test::ClinicOperationsTest
{
protected:
    AppointmentNotifier &notifier() { return *container.read(appointmentActionProvider); }
    // A missing row gives an empty text, so comparing with "insert" also proves that the row
    // exists.
    QString op(const QString &id)
    {
        return text(u"SELECT local_op FROM appointments_table WHERE id = '%1'"_s.arg(id));
    }
};

// Follows local_op of one row: insert, still insert after a check-in, none once pushed,
// update_status after a cancel, update after a whole-row edit. Each step depends on the state left
// by the one before.
TEST_F(AppointmentAccess, WritesFollowThePendingOperations)
{
    ASSERT_TRUE(run(notifier().create(appointment(u"a1"_s, u"p1"_s, test::at(21)))));
    EXPECT_EQ(op(u"a1"_s), u"insert");
    // The appointment passed in names no clinic; "c1" comes from the session.
    EXPECT_EQ(text(u"SELECT clinic_id FROM appointments_table WHERE id = 'a1'"_s), u"c1");

    // A check-in of a row never pushed keeps "insert", so its push carries the whole row.
    ASSERT_TRUE(run(notifier().setStatus(u"a1"_s)));
    // No status was passed to setStatus, so this also pins its default argument.
    EXPECT_EQ(text(u"SELECT status FROM appointments_table WHERE id = 'a1'"_s), u"checked_in");
    EXPECT_EQ(op(u"a1"_s), u"insert");

    // Without this step the cancel would meet a pending "insert" and keep it, and update_status
    // would not appear.
    markPushed(u"appointments_table"_s, u"a1"_s);
    ASSERT_TRUE(run(notifier().cancel(u"a1"_s)));
    EXPECT_EQ(text(u"SELECT status FROM appointments_table WHERE id = 'a1'"_s), u"cancelled");
    EXPECT_EQ(op(u"a1"_s), u"update_status");

    // The date moves as well as the status, so a status-only push would no longer be enough and
    // the operation widens to "update".
    ASSERT_TRUE(run(notifier().update(appointment(u"a1"_s, u"p1"_s, test::at(22), u"scheduled"_s))));
    EXPECT_EQ(op(u"a1"_s), u"update");

    EXPECT_TRUE(run(notifier().cancel(u"missing"_s))) << "an unknown id changes nothing and succeeds";
    EXPECT_FALSE(notifier().state().errorMessage);
}

TEST_F(AppointmentAccess, ListTodayCountAndTrend)
{
    // The clock stands at 20 March 12:00 local time.
    run(PatientRepository(database).registerPatient(test::patient(u"p1"_s, u"0300"_s), u"c1"_s, u"u1"_s));
    // Writing through the repository allows the clinic "c2" below, which the notifier would not.
    auto &repository = *container.read(appointmentRepositoryProvider);
    const DateTime lateToday = DateTime::fromLocal(QDate(2026, 3, 20), QTime(23, 30));
    const DateTime earlyTomorrow = DateTime::fromLocal(QDate(2026, 3, 21), QTime(0, 10));
    run(repository.createAppointment(appointment(u"late"_s, u"p1"_s, lateToday), u"c1"_s));
    run(repository.createAppointment(appointment(u"next"_s, u"p1"_s, earlyTomorrow), u"c1"_s));
    // One row covers two cases: a cancelled appointment, and a patient id with no patient row
    // behind it.
    run(repository.createAppointment(
        appointment(u"gone"_s, u"nobody"_s, test::at(20, 8), u"cancelled"_s), u"c1"_s));
    run(repository.createAppointment(appointment(u"week"_s, u"p1"_s, test::at(14)), u"c1"_s));
    run(repository.createAppointment(appointment(u"other"_s, u"p1"_s, test::at(20, 10)), u"c2"_s));

    const auto list = settled(appointmentsProvider);
    ASSERT_TRUE(list.hasValue());
    QStringList order;
    for (const Appointment &a : list.value())
        order << a->id + u':' + a->patientName;
    // Earliest first: 14 March, then 20 March 08:00 and 23:30, then 21 March 00:10. The row of
    // clinic c2 is absent.
    EXPECT_EQ(order,
        (QStringList {
            u"week:Amina Khan"_s, u"gone:Unknown Patient"_s, u"late:Amina Khan"_s, u"next:Amina Khan"_s }));

    const auto today = settled(todayAppointmentsCountProvider);
    ASSERT_TRUE(today.hasValue());
    EXPECT_EQ(today.value(), 2) << "23:30 today and the cancelled one count; 00:10 tomorrow does not";

    const auto trend = settled(appointmentsTrendProvider);
    ASSERT_TRUE(trend.hasValue());
    // One entry per day from 7 to 20 March, oldest first, today included. Index 7 is therefore 7 +
    // 7 = 14 March, and the last entry holds today's two.
    ASSERT_EQ(trend.value().size(), 14);
    EXPECT_EQ(trend.value().front().first, DateTime::localMidnight(QDate(2026, 3, 7)));
    EXPECT_EQ(trend.value().back().second, 2);
    EXPECT_EQ(trend.value().at(7).second, 1) << "14 March";
}

// The window is 20 March 00:00 up to but not including 28 March 00:00. Rows one minute before the
// start and exactly at the end fall out; rows exactly at the start and one minute before the end
// stay in.
TEST_F(AppointmentAccess, ComingWeekRunsFromTodaysMidnightForEightLocalDaysAndFollowsWrites)
{
    // The clock stands at 20 March 12:00 local time.
    run(PatientRepository(database).registerPatient(test::patient(u"p1"_s, u"0300"_s), u"c1"_s, u"u1"_s));
    auto &repository = *container.read(appointmentRepositoryProvider);
    const auto local = [](int day, int hour, int minute) {
        return DateTime::fromLocal(QDate(2026, 3, day), QTime(hour, minute));
    };
    run(repository.createAppointment(appointment(u"yesterday"_s, u"p1"_s, local(19, 23, 59)), u"c1"_s));
    run(repository.createAppointment(appointment(u"midnight"_s, u"p1"_s, local(20, 0, 0)), u"c1"_s));
    run(repository.createAppointment(
        appointment(u"lastDay"_s, u"nobody"_s, local(27, 23, 59), u"cancelled"_s), u"c1"_s));
    run(repository.createAppointment(appointment(u"ninthDay"_s, u"p1"_s, local(28, 0, 0)), u"c1"_s));
    run(repository.createAppointment(appointment(u"otherClinic"_s, u"p1"_s, local(21, 9, 0)), u"c2"_s));

    // Held for the whole test, so the provider stays alive between reads and the second wait sees
    // a live update, not a fresh load.
    ProviderSubscription keep = container.listen(comingWeekAppointmentsProvider, [](const auto &) {});
    // Gives an empty list while there is no value yet, so the waits below simply go on polling.
    const auto ids = [&] {
        const auto week = container.read(comingWeekAppointmentsProvider);
        QStringList order;
        if (week.hasValue()) {
            for (const Appointment &a : week.value())
                order << a->id + u':' + a->patientName;
        }
        return order;
    };
    const QStringList before { u"midnight:Amina Khan"_s, u"lastDay:Unknown Patient"_s };
    // The result of the wait is dropped because the comparison after it fails on a time-out too,
    // and prints both lists.
    static_cast<void>(QTest::qWaitFor([&] { return ids() == before; }, 10000));
    EXPECT_EQ(ids(), before);

    // Falls on 22 March, between the two listed rows, so the update must also keep the order by
    // time.
    run(repository.createAppointment(appointment(u"added"_s, u"p1"_s, local(22, 10, 0)), u"c1"_s));
    const QStringList after { u"midnight:Amina Khan"_s, u"added:Amina Khan"_s, u"lastDay:Unknown Patient"_s };
    static_cast<void>(QTest::qWaitFor([&] { return ids() == after; }, 10000));
    EXPECT_EQ(ids(), after);
}

TEST_F(AppointmentAccess, SignedOutGivesNothingAndRefusesWrites)
{
    // Set before any provider is read, so the clinic is absent from the first read and nothing has
    // to be invalidated.
    signedIn = false;
    EXPECT_TRUE(settled(appointmentsProvider).value().isEmpty());
    EXPECT_EQ(settled(todayAppointmentsCountProvider).value(), 0);
    // Without a clinic the trend is an empty list, not fourteen days of zero.
    EXPECT_TRUE(settled(appointmentsTrendProvider).value().isEmpty());

    EXPECT_FALSE(run(notifier().create(appointment(u"a1"_s, u"p1"_s, test::at(21)))));
    EXPECT_EQ(notifier().state().errorMessage, u"You must be logged in to schedule an appointment."_s);
    EXPECT_FALSE(notifier().state().isLoading);
    EXPECT_EQ(text(u"SELECT count(*) FROM appointments_table"_s), u"0");
}

TEST_F(AppointmentAccess, DatabaseFailureReachesTheState)
{
    // The condition "1" holds for every row, so each insert into the table fails.
    failWrites(u"appointments_table"_s, u"1"_s);
    EXPECT_FALSE(run(notifier().create(appointment(u"a1"_s, u"p1"_s, test::at(21)))));
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(notifier().state().errorMessage);
    EXPECT_EQ(*notifier().state().errorMessage, diskFullMessage());
}

} // namespace
} // namespace tovira
