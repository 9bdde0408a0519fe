/*
 * Checks that doctors are created, edited and switched on or off through the notifier, and how
 * each write shows in the lists and in local_op. The two list providers differ only in whether
 * inactive doctors appear, and both come sorted by name. As with appointments, a status change
 * must not hide an insert that is still waiting to be pushed.
 */
#include "clinic_operations_fixture.h"

#include "features/doctors/providers/doctor_providers.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::run;

Doctor doctor(const QString &id, const QString &name, bool active = true)
{
    return Doctor({ .id = id,
        .fullName = name,
        .specialization = u"GP"_s,
        .isActive = active,
        .createdAt = test::at(1),
        .updatedAt = test::at(1) });
}

class DoctorAccess : public test::ClinicOperationsTest
{
protected:
    DoctorNotifier &notifier() { return *container.read(doctorFormProvider); }
    // Takes the value without checking for one, so callers pass a settled result.
    QStringList names(const AsyncValue<QList<Doctor>> &value)
    {
        QStringList out;
        for (const Doctor &d : value.value())
            out << d->fullName;
        return out;
    }
};

// d1 is switched off while its insert is pending, d2 after a simulated push, which gives "insert"
// for one and "update_status" for the other.
TEST_F(DoctorAccess, CreateEditAndSwitchActive)
{
    ASSERT_TRUE(run(notifier().createDoctor(doctor(u"d1"_s, u"Zafar"_s))));
    ASSERT_TRUE(run(notifier().createDoctor(doctor(u"d2"_s, u"Bushra"_s))));
    EXPECT_EQ(names(settled(allDoctorsProvider)), (QStringList { u"Bushra"_s, u"Zafar"_s }));

    // Deactivating a doctor never pushed keeps "insert": it reaches the backend inactive.
    ASSERT_TRUE(run(notifier().setActive(u"d1"_s, false)));
    // Joining both columns in one text checks the flag and the operation of the same row together.
    EXPECT_EQ(text(u"SELECT is_active || '/' || local_op FROM doctors_table WHERE id = 'd1'"_s), u"0/insert");
    EXPECT_EQ(names(settled(allDoctorsProvider)), (QStringList { u"Bushra"_s, u"Zafar"_s }));
    EXPECT_EQ(names(settled(activeDoctorsProvider)), (QStringList { u"Bushra"_s }));

    markPushed(u"doctors_table"_s, u"d2"_s);
    ASSERT_TRUE(run(notifier().setActive(u"d2"_s, false)));
    EXPECT_EQ(text(u"SELECT local_op FROM doctors_table WHERE id = 'd2'"_s), u"update_status");
    ASSERT_TRUE(run(notifier().updateDoctor(doctor(u"d2"_s, u"Bushra Ali"_s))));
    EXPECT_EQ(text(u"SELECT full_name || '/' || local_op FROM doctors_table WHERE id = 'd2'"_s),
        u"Bushra Ali/update");

    // An unknown id counts as success, as it does for appointments.
    EXPECT_TRUE(run(notifier().setActive(u"missing"_s, true)));
}

TEST_F(DoctorAccess, SignedOutListsAreEmptyAndWritesRefused)
{
    // Stored while bypassing the session check, so the empty lists below come from being signed
    // out and not from an empty table.
    run(container.read(doctorRepositoryProvider)->createDoctor(doctor(u"d1"_s, u"Zafar"_s), u"c1"_s));
    signedIn = false;
    EXPECT_TRUE(settled(allDoctorsProvider).value().isEmpty());
    EXPECT_TRUE(settled(activeDoctorsProvider).value().isEmpty());
    EXPECT_FALSE(run(notifier().setActive(u"d1"_s, false)));
    EXPECT_EQ(notifier().state().errorMessage, u"You must be logged in to manage doctors."_s);
}

} // namespace
} // namespace tovira
