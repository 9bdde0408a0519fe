/*
 * Checks that the appointment list model follows the stored data: it starts empty, gains a row
 * when an appointment is created and shows the new status after a cancel. The writes go to the
 * repository and never touch the model, which is bound to appointmentsProvider, so every change is
 * awaited for up to 20 seconds.
 */
#include "repositories/clinic_operations_fixture.h"
#include "support/bound_list_model.h"

#include "features/appointments/providers/appointment_list_model.h"
#include "features/appointments/providers/appointment_providers.h"

#include <QTest>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

using AppointmentListModelTest = test::ClinicOperationsTest;

TEST_F(AppointmentListModelTest, FollowsCreationAndStatusChanges)
{
    test::BoundListModel<AppointmentListModel> model(container, appointmentsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 20000));
    EXPECT_EQ(model.count(), 0);

    auto repository = container.read(appointmentRepositoryProvider);
    run(repository->createAppointment(Appointment({ .id = u"a1"_s,
                                          .patientId = u"nobody"_s,
                                          .scheduledAt = test::at(21),
                                          .createdAt = test::at(1),
                                          .updatedAt = test::at(1) }),
        u"c1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 1; }, 20000));
    const QModelIndex first = model.index(0);
    // No patient with the id "nobody" was stored, so the model falls back to this text.
    EXPECT_EQ(model.data(first, AppointmentListModel::PatientNameRole).toString(), u"Unknown Patient"_s);
    EXPECT_EQ(
        model.data(first, AppointmentListModel::ScheduledAtRole).toDateTime(), test::at(21).toQDateTime());

    run(repository->cancel(u"a1"_s, u"c1"_s));
    // Cancelling keeps the row, so the wait looks at its status and not at the count.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return model.data(model.index(0), AppointmentListModel::StatusRole).toString() == u"cancelled"_s;
        },
        20000));
}

} // namespace
} // namespace tovira
