#pragma once

#include "app_window_fixture.h"
#include "features/patients/providers/patient_providers.h"
#include "models/qt_print.h"
#include "repositories/patient_repository.h"

#include <QCoroTask>
#include <QDir>
#include <QQuickItem>

#include <functional>

namespace tovira::test {

using namespace Qt::Literals::StringLiterals;

/// The signed-up application driven as staff drive it: pages opened through the router, fields
/// clicked into and typed with the keyboard, and what the window shows read back.
class DrivenWindowFixture : public SignedUpWindowFixture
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

    QQuickItem *item(const char *name) const { return shownItem(QString::fromLatin1(name)); }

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
        return tovira::test::waitUntil(condition, timeoutMs);
    }
    /// Waits for the router to stand on the location and the page's transition to end.
    bool arrive(const QString &location)
    {
        return waitForLocation(location, 10000) && tovira::test::waitForRest(window);
    }
    /// Waits for the page stack to have that depth and the transition to end.
    bool arriveAtDepth(int depth)
    {
        return waitUntil([&] { return root->router()->depth() == depth; })
            && tovira::test::waitForRest(window);
    }
    /// The page at a location, reached through the router.
    void openPage(const QString &location, const char *screen)
    {
        AppServices::instance()->go(location);
        ASSERT_NE(waitFor(screen, 10000), nullptr) << screen;
        ASSERT_TRUE(tovira::test::waitForRest(window)) << screen;
    }
    /// With TOVIRA_SCREEN_SHOTS set, saves what the window draws under that folder.
    void grab(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("TOVIRA_SCREEN_SHOTS");
        if (folder.isEmpty())
            return;
        EXPECT_TRUE(tovira::test::waitForRest(window));
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grabWindow().save(QDir(folder).filePath(name + u".png"_s)));
    }
};

} // namespace tovira::test
