#pragma once

#include "features/dialog_answers.h"
#include "support/local_screen_fixture.h"
#include "support/test_support.h"

#include <optional>

namespace tovira::test {

inline UserProfile receptionist()
{
    return UserProfile({ .id = QStringLiteral("user-1"),
        .fullName = QStringLiteral("Sana Malik"),
        .email = QStringLiteral("sana@example.com"),
        .role = UserRole::receptionist,
        .clinicId = QStringLiteral("clinic-a") });
}

/// The patient pages over a real encrypted database in a temporary documents folder, a signed-in
/// receptionist and a real router; QML is loaded offscreen with its warnings collected.
class PatientScreenTest : public LocalScreenTest
{
protected:
    PatientScreenTest()
        : LocalScreenTest(receptionist())
    {
    }
    void SetUp() override
    {
        LocalScreenTest::SetUp();
        routeTo(QStringLiteral("/dashboard"));
    }
    /// A router standing on `bottom`, with `pushed` on top of it when given.
    void routeTo(const QString &bottom, const QString &pushed = QString())
    {
        AppServices::instance()->setRouter(nullptr);
        router.emplace(receptionist(), bottom);
        if (!pushed.isEmpty())
            router->push(pushed);
        AppServices::instance()->setRouter(&*router);
    }
    /// Loads one screen element filling the window and expects no QML warning.
    QObject *load(const QString &element, const QString &properties = QString())
    {
        MessageCollector messages;
        if (!fixture->load(element
                    + QStringLiteral(" { objectName: \"screenUnderTest\"; anchors.fill: parent; ")
                    + properties + QStringLiteral(" }\nDialogLayer {}"),
                1280, 1800))
            return nullptr;
        fixture->settle();
        EXPECT_EQ(messages.messages(), QStringList());
        return fixture->find<QObject>("screenUnderTest");
    }
    [[nodiscard]] QQuickItem *item(const char *name) const { return fixture->findItem(name); }
    Patient stored(const QString &id, const QString &mobile, const QString &name, int day = 1)
    {
        return storedPatient(id, mobile, name, day);
    }
    [[nodiscard]] std::optional<Patient> storedById(const QString &id)
    {
        return run(container.read(patientRepositoryProvider)->getPatientById(id, receptionist()->clinicId));
    }
    /// Answers the open date picker with a day.
    static void pickDay(QDate day)
    {
        DialogHost *dialogs = AppServices::instance()->dialogs();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->datePicker() != nullptr; }, 20000));
        dialogs->datePicker()->select(day.year(), day.month() - 1, day.day());
        dialogs->accept(dialogs->current().value(QStringLiteral("id")).toInt());
        ASSERT_TRUE(waitPastAnswers());
    }
};

} // namespace tovira::test
