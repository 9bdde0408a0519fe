#include "settings_session.h"

namespace tovira {
namespace {

using namespace Qt::Literals::StringLiterals;

/// A clipboard that another program holds: it keeps its own text.
class RefusingClipboard : public Clipboard
{
public:
    // The write is dropped while text() keeps its fixed answer, so reading the clipboard back
    // after a copy can't give the invite code.
    void setText(const QString &) override { }
    [[nodiscard]] QString text() const override { return u"held elsewhere"_s; }
};

/// An admin's settings page over a clinic on the stand-in with a second member, a receptionist.
class StaffSettingsTest : public test::SettingsSession
{
protected:
    void SetUp() override
    {
        SettingsSession::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be checked here
        // before the session is used.
        if (IsSkipped())
            return;
        admin = session.backend->createClinic(u"Staff Page Clinic"_s);
        // The clinic must exist first, since the code to join comes from its admin. Joining before
        // the page opens puts both members in its first list.
        member = session.backend->joinClinic(session.backend->inviteCode(admin));
        view = openAs(admin);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->staff()->count() == 2 && view->clinicShown(); }, 20000));
    }

    // Returns -1 when the user is not in the list. Tests ask again after a change, as a row number
    // need not survive a reload.
    [[nodiscard]] int rowOf(const QString &userId) const
    {
        const StaffRowModel *rows = view->staff();
        for (int row = 0; row < rows->count(); ++row)
            if (rows->data(rows->index(row), StaffListModel::IdRole).toString() == userId)
                return row;
        return -1;
    }
    // Looks the row up on every call, so a wait that polls this keeps following the same user
    // while the list reloads.
    [[nodiscard]] QVariant rowValue(const QString &userId, int role) const
    {
        return view->staff()->data(view->staff()->index(rowOf(userId)), role);
    }
    /// Bodies of staff changes sent since the mark.
    [[nodiscard]] int changesSentSince(int mark) const
    {
        // A body adds at most 1, even when it holds both keys, and the match is on text anywhere
        // in it. With a mark of 5 and 8 requests, bodies 5, 6 and 7 are looked at.
        int sent = 0;
        for (int i = mark; i < session.requests.count(); ++i)
            sent += session.requests.bodies().at(i).contains("role")
                || session.requests.bodies().at(i).contains("is_active");
        return sent;
    }

    test::Account admin;
    test::Account member;
    SettingsView *view = nullptr;
};

TEST_F(StaffSettingsTest, AdminSeesTheClinicAndStaffCardsAfterDarkMode)
{
    EXPECT_TRUE(visible("clinicCard"));
    EXPECT_TRUE(visible("staffCard"));
    // Scene coordinates make items with different parents comparable; their own y values would not
    // be.
    const auto top = [&](const char *name) { return fixture->findItem(name)->mapToScene({}).y(); };
    EXPECT_LT(top("darkModeTile"), top("clinicCard"));
    EXPECT_LT(top("clinicCard"), top("staffCard"));
    EXPECT_EQ(shown("clinicName"), u"Staff Page Clinic"_s);
    EXPECT_EQ(shown("inviteCode"), session.backend->inviteCode(admin));
    EXPECT_EQ(rowValue(admin.userId, StaffRowModel::DisplayNameRole).toString(),
        rowValue(admin.userId, StaffListModel::FullNameRole).toString() + u" (You)"_s);
    EXPECT_EQ(rowValue(member.userId, StaffRowModel::DisplayNameRole).toString(), u"Member"_s);
    EXPECT_EQ(rowValue(member.userId, StaffRowModel::RoleIndexRole).toInt(), 2);
}

TEST_F(StaffSettingsTest, LastActiveAdminIsKeptUntilASecondAdminExists)
{
    const QString lastAdmin = u"This is the last admin \u2014 promote someone else to admin first."_s;
    const int self = rowOf(admin.userId);
    // Set before the refused calls, so the count of 1 further down would also catch anything they
    // had sent.
    int mark = session.requests.count();
    view->changeStaffActive(self, false);
    EXPECT_EQ(nextSnack(), lastAdmin);
    view->changeStaffRole(self, int(UserRole::doctor));
    EXPECT_EQ(nextSnack(), lastAdmin);
    // Admin to admin is no change: it is neither refused nor sent, so no message is awaited. The
    // check for an empty snack further down covers this call too.
    view->changeStaffRole(self, int(UserRole::admin));
    const QJsonObject unchanged = storedProfile(admin.userId, admin);
    EXPECT_EQ(unchanged.value(u"role"_s).toString(), u"admin"_s);
    EXPECT_TRUE(unchanged.value(u"is_active"_s).toBool());

    // Promoting someone is never stopped; then the first admin may step down. The promotion,
    // sent after the refusals, is the only change that went out.
    view->changeStaffRole(rowOf(member.userId), int(UserRole::admin));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rowValue(member.userId, StaffRowModel::RoleIndexRole).toInt() == int(UserRole::admin); },
        20000));
    EXPECT_EQ(changesSentSince(mark), 1) << "refused before anything is sent; the same role sends nothing";
    EXPECT_TRUE(snack().isEmpty());
    EXPECT_EQ(view->staff()->count(), 2) << "the rows stay while the list reloads";
    // A fresh mark, or the promotion would be counted a second time.
    mark = session.requests.count();
    view->changeStaffRole(rowOf(admin.userId), int(UserRole::doctor));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rowValue(admin.userId, StaffRowModel::RoleIndexRole).toInt() == int(UserRole::doctor); },
        20000));
    EXPECT_EQ(changesSentSince(mark), 1);
    // Read with the member's account, because that one is the admin now.
    EXPECT_EQ(storedProfile(admin.userId, member).value(u"role"_s).toString(), u"doctor"_s);
    EXPECT_TRUE(snack().isEmpty()) << "a change that went through shows nothing";
}

TEST_F(StaffSettingsTest, SwitchingAReceptionistOffIsNeverStopped)
{
    view->changeStaffActive(rowOf(member.userId), false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !rowValue(member.userId, StaffListModel::IsActiveRole).toBool(); }, 20000));
    EXPECT_FALSE(storedProfile(member.userId, admin).value(u"is_active"_s).toBool());
}

TEST_F(StaffSettingsTest, CopySaysSoOnlyWhenTheClipboardHoldsTheCode)
{
    const QString code = view->inviteCode();
    ASSERT_FALSE(code.isEmpty());
    fixture->click(fixture->findItem("copyInviteCode"));
    EXPECT_EQ(nextSnack(), u"Invite code copied."_s);
    EXPECT_EQ(AppServices::instance()->clipboard().text(), code);

    // The view reaches the clipboard through the shared services, so its next copy meets the
    // replacement without the page being opened again.
    AppServices::instance()->setClipboard(std::make_unique<RefusingClipboard>());
    view->copyInviteCode();
    EXPECT_EQ(nextSnack(), u"Could not copy the invite code."_s);
}

TEST_F(StaffSettingsTest, RegeneratedCodeIsTheOneANewSignUpMustUse)
{
    const QString oldCode = view->inviteCode();
    fixture->click(fixture->findItem("regenerateInviteCode"));
    QVariantMap request = openDialog();
    expectRequest(request, u"Regenerate Invite Code?"_s,
        u"The old code will stop working immediately. Anyone you already shared it with will need the new one to join."_s);
    // Taken while the dialog is still open, so a request sent in spite of the cancel would be
    // counted.
    const int mark = session.requests.count();
    answer(request, false);
    EXPECT_EQ(session.backend->inviteCode(admin), oldCode) << "cancel changes nothing";

    view->regenerateInviteCode();
    answer(openDialog(), true);
    EXPECT_EQ(nextSnack(), u"Invite code regenerated."_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->inviteCode() != oldCode; }, 20000));
    // The cancelled request, answered before the second, would have gone out first.
    int codesSent = 0;
    // Counted before the sign-ups below, whose data carries the same key.
    for (int i = mark; i < session.requests.count(); ++i)
        codesSent += session.requests.bodies().at(i).contains("invite_code");
    EXPECT_EQ(codesSent, 1) << "cancel sends nothing";
    const QString newCode = view->inviteCode();
    EXPECT_EQ(session.backend->inviteCode(admin), newCode);
    EXPECT_EQ(shown("inviteCode"), newCode);

    // A unique address for each sign-up leaves the invite code as the only reason for the two
    // results to differ.
    const auto join = [&](const QString &code) {
        return session.backend->signUp(test::StandinClient::uniqueEmail(), u"secret-pass"_s,
            { { u"full_name"_s, u"New Staff"_s }, { u"signup_mode"_s, u"join_clinic"_s },
                { u"invite_code"_s, code } });
    };
    EXPECT_NE(join(oldCode).status, 200) << "the old code no longer joins";
    EXPECT_EQ(join(newCode).status, 200);
}

} // namespace
} // namespace tovira
