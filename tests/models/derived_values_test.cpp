/*
 * Checks the values that models work out from their fields: display names, status flags, file
 * presence, the role read from a text, version order and the line for a sync error. The models are
 * built from literal fields, so no window, database or backend takes part. Where a rule has many
 * edge cases, a table lists each input with its expected result.
 */
#include "core/auth/user_role.h"
#include "models/app_version_info.h"
#include "models/appointment.h"
#include "models/doctor.h"
#include "models/lab_report.h"
#include "models/medicine.h"
#include "models/sync_error.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;

namespace {

TEST(DerivedValues, DisplayNamesAddANonEmptyQualifier)
{
    const auto medicine = [](std::optional<QString> strength) {
        return Medicine(
            Medicine::Fields { .medicineName = u"Paracetamol"_s, .strength = std::move(strength) })
            .displayName();
    };
    const auto doctor = [](std::optional<QString> specialization) {
        return Doctor(
            Doctor::Fields { .fullName = u"Imran Ali"_s, .specialization = std::move(specialization) })
            .displayName();
    };
    EXPECT_EQ(medicine(u"500 mg"_s), u"Paracetamol (500 mg)"_s);
    EXPECT_EQ(doctor(u"Cardiology"_s), u"Dr. Imran Ali (Cardiology)"_s);
    // Empty and absent must read alike: neither may leave an empty pair of brackets behind the
    // name.
    for (const std::optional<QString> &none : { std::optional<QString>(u""_s), std::optional<QString>() }) {
        SCOPED_TRACE(none.has_value() ? "empty" : "absent");
        EXPECT_EQ(medicine(none), u"Paracetamol"_s);
        EXPECT_EQ(doctor(none), u"Dr. Imran Ali"_s);
    }
}

TEST(DerivedValues, StatusFlagsAndFilePresence)
{
    const auto appointment
        = [](const QString &status) { return Appointment(Appointment::Fields { .status = status }); };
    EXPECT_TRUE(appointment(u"checked_in"_s).isCheckedIn());
    // Letter case counts in a status, so this one is not a match.
    EXPECT_FALSE(appointment(u"Checked_In"_s).isCheckedIn());
    EXPECT_TRUE(appointment(u"completed"_s).isCompleted());
    EXPECT_TRUE(appointment(u"cancelled"_s).isCancelled());
    EXPECT_FALSE(appointment(u"scheduled"_s).isCancelled());

    const auto report = [](std::optional<QString> path) {
        return LabReport(LabReport::Fields { .filePath = std::move(path) });
    };
    EXPECT_FALSE(report(std::nullopt).hasFile());
    // An empty path counts as no file, just as a missing one does.
    EXPECT_FALSE(report(u""_s).hasFile());
    EXPECT_TRUE(report(u"c/r/scan.png"_s).hasFile());
}

// The match is exact: a capital letter or a leading space is enough to miss "admin", and what
// matches no role becomes receptionist.
TEST(UserRoleX, ReadsExactNamesAndFallsBackToReceptionist)
{
    const struct
    {
        QString text;
        UserRole role;
    } cases[] = {
        { u"admin"_s, UserRole::admin },
        { u"doctor"_s, UserRole::doctor },
        { u"receptionist"_s, UserRole::receptionist },
        { u"Admin"_s, UserRole::receptionist },
        { u" admin"_s, UserRole::receptionist },
        { u""_s, UserRole::receptionist },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(UserRoleX::fromString(c.text), c.role);
    }
    EXPECT_EQ(UserRoleX::name(UserRole::doctor), u"doctor"_s);
}

// Parts compare as numbers, so 1.10.0 is newer than 1.4.2 because 10 is more than 4, though as
// text it would sort first. What follows a plus sign does not count: 1.4.2+9 and 1.4.2 are equal.
// A fourth part is ignored, spaces around a number are accepted, and an empty current version is
// older than 0.0.1. A part that is no number does not make a version newer, as 1.4.x shows.
TEST(AppVersionInfo, IsNewerComparesMajorMinorPatchAsNumbers)
{
    const struct
    {
        QString current;
        QString latest;
        bool newer;
    } cases[] = {
        { u"1.4.2+9"_s, u"1.4.3"_s, true },
        { u"1.4.2+9"_s, u"1.4.2"_s, false },
        { u"1.4.2"_s, u"1.10.0"_s, true },
        { u"1.5"_s, u"1.4.9"_s, false },
        { u"1.4.2"_s, u"1.4.2.5"_s, false },
        { u"1.4.2"_s, u"1.4.x"_s, false },
        { u"1.4.2"_s, u"1 . 5 . 0"_s, true },
        { u"1.4.2"_s, u"2"_s, true },
        { u"2.0.0"_s, u"10.0.0+1"_s, true },
        { u"1.4.3"_s, u"1.4.2"_s, false },
        { u""_s, u"0.0.1"_s, true },
        { u"garbage"_s, u""_s, false },
        { u"1.4.2"_s, u"1.4.3+build.7.8"_s, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.current + u" -> "_s + c.latest).toStdString());
        EXPECT_EQ(AppVersionInfo::isNewer(c.current, c.latest), c.newer);
    }
}

TEST(SyncError, ShowsAsABulletLine)
{
    const SyncError error(
        u"lab_report_files"_s, u"Unable to connect. Please check your internet connection."_s);
    EXPECT_EQ(error.bulletLine(),
        u"\u2022 lab_report_files: Unable to connect. Please check your internet connection."_s);
}

} // namespace
