#pragma once

#include "repositories/clinic_operations_fixture.h"

#include "features/shared/screens/record_edit_form.h"
#include "support/screen_fixture.h"

#include <initializer_list>
#include <utility>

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
        (void)QTest::qWaitFor([&] { return !page->loading(); }, 20000);
        return page;
    }
    /// Waits until the named item shows at its full size and opacity: the enter transition of
    /// the popup or page holding it has ended, so a click lands where the item is drawn. (An
    /// animation may end a hair short of its target value.)
    [[nodiscard]] bool waitSettledIn(const char *name) const
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *item = fixture->findItem(name);
                if (!item || !item->isVisible())
                    return false;
                for (; item; item = item->parentItem()) {
                    if (item->opacity() < 0.999 || qAbs(item->scale() - 1.0) > 0.001)
                        return false;
                }
                return true;
            },
            20000);
    }
    /// Whether the form's save answered in time.
    [[nodiscard]] static bool saveEnded(const RecordDialogForm *form)
    {
        return QTest::qWaitFor([&] { return !form->saving(); }, 20000);
    }
    /// The page's counts: all its records, the active ones and those switched off.
    template<class View>
    static void expectCounts(const View *page, int total, int active, int disabled)
    {
        EXPECT_EQ(page->total(), total);
        EXPECT_EQ(page->active(), active);
        EXPECT_EQ(page->disabled(), disabled);
    }
    /// Types each text into its field of the form, then saves; whether the save ended in time.
    static bool typeAndSave(
        RecordEditForm *form, std::initializer_list<std::pair<const char *, QString>> texts)
    {
        for (const auto &[field, text] : texts)
            form->setProperty(field, text);
        form->save();
        return saveEnded(form);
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
    /// The empty page, without QML warnings: its message, then its action opening the add
    /// dialog under `title`.
    template<class View>
    void expectEmptyPageOffersToAdd(View *page, const QString &message, const QString &title)
    {
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
        EXPECT_EQ(shown("emptyStateMessage"), message);
        fixture->click(fixture->findItem("emptyStateAction"));
        EXPECT_TRUE(page->dialog()->shown());
        EXPECT_EQ(page->dialog()->title(), title);
    }
    /// Signs out, then saves the add dialog with `field` typed: the save ends with `failure`
    /// in the dialog, which stays open.
    template<class View>
    void expectSignedOutAddFails(View *page, const char *field, const QString &value, const QString &failure)
    {
        signedIn = false;
        page->openAdd();
        auto *form = page->dialog();
        ASSERT_TRUE(typeAndSave(form, { { field, value } }));
        EXPECT_EQ(form->errorText(), failure);
        EXPECT_TRUE(form->shown());
    }
    /// The rows of a repository's live list as stored now: its first result, read on the writing
    /// connection, holds every write made so far without waiting for the list's next delivery.
    template<class P, class Watch>
    [[nodiscard]] auto storedIn(const P &repositoryProvider, Watch watch)
    {
        return run((*container.read(repositoryProvider).*watch)(u"c1"_s).first());
    }
};

} // namespace tovira::test
