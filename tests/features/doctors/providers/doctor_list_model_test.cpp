/*
 * Checks that a list model bound to the active doctors follows the database: a doctor is stored
 * through the repository, appears in the model, and leaves it again once switched off. The writes
 * are run to their end, but the model hears of them some time later, so its row count is waited
 * for.
 */
#include "repositories/clinic_operations_fixture.h"
#include "support/bound_list_model.h"

#include "features/doctors/providers/doctor_list_model.h"
#include "features/doctors/providers/doctor_providers.h"

#include <QTest>

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

using DoctorListModelTest = test::ClinicOperationsTest;

TEST_F(DoctorListModelTest, ActiveListDropsADoctorSwitchedOff)
{
    auto repository = container.read(doctorRepositoryProvider);
    run(repository->createDoctor(Doctor({ .id = u"d1"_s,
                                     .fullName = u"Zafar Iqbal"_s,
                                     .specialization = u"GP"_s,
                                     .createdAt = test::at(1),
                                     .updatedAt = test::at(1) }),
        u"c1"_s));
    test::BoundListModel<DoctorListModel> model(container, activeDoctorsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 1; }, 20000));
    EXPECT_EQ(model.data(model.index(0), DoctorListModel::FullNameRole).toString(), u"Zafar Iqbal"_s);
    EXPECT_EQ(model.data(model.index(0), DoctorListModel::SpecializationRole).toString(), u"GP"_s);

    // The model stays bound across this write, so the row has to leave through the live
    // subscription and not through a fresh read.
    run(repository->setActive(u"d1"_s, false, u"c1"_s));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.count() == 0; }, 20000));
}

} // namespace
} // namespace tovira
