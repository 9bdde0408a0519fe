#pragma once

#include "repositories/clinic_operations_fixture.h"

#include "features/shared/screens/record_dialog_form.h"
#include "support/screen_fixture.h"

namespace tovira::test {

/// A clinic operations page loaded offscreen over the signed-in clinic's encrypted database;
/// QML warnings are collected.
class ClinicScreenTest : public ClinicOperationsTest, protected ScreenProbe
{
protected:
    void SetUp() override
    {
        ClinicOperationsTest::SetUp();
        startScreens();
        AppServices::instance()->setContainer(&container);
    }
    void TearDown() override
    {
        stopScreens();
        ClinicOperationsTest::TearDown();
    }
    QObject *load(const QString &screen) { return loadScreen(screen); }
    /// The screen's C++ side, the first child of that type.
    template<class View>
    View *view() const
    {
        return fixture->find<QObject>("screenUnderTest")->findChild<View *>();
    }
    /// Loads a list page and waits for its first load to end; its C++ side.
    template<class View>
    View *openPage(const QString &screen)
    {
        if (!load(screen))
            return nullptr;
        auto *page = view<View>();
        (void)QTest::qWaitFor([&] { return !page->loading(); });
        return page;
    }
    /// Whether the form's save answered in time.
    [[nodiscard]] static bool saveEnded(const RecordDialogForm *form)
    {
        return QTest::qWaitFor([&] { return !form->saving(); });
    }
    /// Asks the page to switch the row's active flag and answers the confirmation; the request
    /// it showed.
    template<class View>
    static QVariantMap answerToggle(View *page, int row, bool confirm)
    {
        page->confirmToggleActive(row);
        const QVariantMap request = openDialog();
        answer(request, confirm);
        return request;
    }
    /// A list provider's rows once the writes made so far have reached it.
    template<class P>
    [[nodiscard]] auto storedIn(const P &provider)
    {
        fixture->settle();
        return settled(provider).value();
    }
};

} // namespace tovira::test
