#include "app_window_fixture.h"
#include "backend/standin_client.h"
#include "support/drawn_markup.h"
#include "support/rendered_tree.h"
#include "support/window_at_rest.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// A page, and optionally the button whose dialog is filled in as well.
struct HostilePage
{
    // May hold :id, which open() replaces with the pulled patient's id.
    const char *path;
    const char *screen;
    // Null when the page has no dialog to check; the test then goes on to the next page. When set,
    // dialog must be set too.
    const char *dialogButton = nullptr;
    const char *dialog = nullptr;
};

// The order matters at two places: the test opens pages[2] as the search list and pages[3] as the
// patient's profile before it walks the whole table.
const HostilePage pages[] = {
    { "/dashboard", "dashboardScreen" },
    { "/patients/register", "registrationScreen" },
    { "/patients/search", "searchScreen" },
    { "/patients/:id", "patientProfileScreen" },
    { "/patients/:id/history", "patientHistoryScreen" },
    { "/patients/:id/edit", "patientEditScreen" },
    { "/patients/:id/new-visit", "newVisitScreen" },
    { "/medicines", "medicineManagementScreen", "addMedicineButton", "medicineDialog" },
    { "/doctors", "doctorsScreen", "addDoctorButton", "doctorDialog" },
    { "/expenses", "expensesScreen", "addExpenseButton", "expenseDialog" },
    { "/pharmacy/dispense", "pharmacyDispenseScreen" },
    { "/appointments", "appointmentsScreen", "scheduleAppointmentButton", "appointmentDialog" },
    { "/lab-reports", "labReportsScreen", "labUploadButton", "labReportUploadDialog" },
    { "/billing", "billingScreen", "createInvoiceButton", "createInvoiceDialog" },
    { "/notifications", "notificationsScreen" },
    { "/settings", "settingsScreen", "profileTile", "profileDialog" },
    { "/reports", "reportsScreen" },
};

/// Counts the connections that reach a loopback server of the test's own.
class Listener
{
public:
    Listener()
    {
        // With no port given the system picks a free one, so port() has a meaning only after this
        // call.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection()) {
                // The socket is also the context object, so the connection ends with it.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // Keeps just the request line: "GET /t.png HTTP/1.1" followed by its headers
                    // is stored as those three words.
                    _requests.append(QString::fromLatin1(request.left(request.indexOf('\r'))));
                    // An empty 404 is enough to finish a request; what counts is that it arrived.
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    [[nodiscard]] quint16 port() const { return _server.serverPort(); }
    [[nodiscard]] QStringList requests() const { return _requests; }

private:
    // A QTcpServer cannot be copied or moved, so neither can a Listener, which keeps the this
    // pointer held by the lambdas valid.
    QTcpServer _server;
    QStringList _requests;
};

class HostileTexts : public test::AppWindowFixture
{
protected:
    void SetUp() override
    {
        AppWindowFixture::SetUp();
        // A skip or a failed assertion in the base SetUp returns only from that function, so it
        // has to be looked for here before the rest relies on the window.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(listener.port() > 0);
        // Filled in here because the image address needs the listener's port. The three texts try
        // a tag that changes the look, a tag that loads an address, and a right-to-left override
        // that would reorder the characters after it.
        markup = { u"<font color=\"red\" size=\"7\">URGENT</font> Ali"_s,
            u"<img src=\"http://127.0.0.1:%1/t.png\"> Bibi"_s.arg(listener.port()),
            u"\u202EAfter meals end"_s };
    }

    /// A clinic whose names come from the backend as markup, and a patient pulled from it.
    void signInToHostileClinic()
    {
        // Holds both a tag and entities: drawn as rich text, the entities would turn into angle
        // brackets and the tag would vanish.
        test::Account admin = session.backend->createClinic(u"<i>Shifa</i> &lt;Clinic&gt;"_s);
        // Chosen here rather than read back from the reply, since open() needs it to build the
        // patient's routes.
        patientId = test::StandinClient::newId();
        const test::Reply added = session.backend->rest("POST", u"/rest/v1/patients?select=*"_s,
            QJsonObject { { u"id"_s, patientId }, { u"full_name"_s, markup[0] },
                { u"mobile"_s, u"03001234567"_s }, { u"gender"_s, markup[2] }, { u"address"_s, markup[1] },
                { u"allergies"_s, markup[1] }, { u"notes"_s, markup[2] },
                { u"emergency_contact"_s, markup[0] } },
            &admin, test::kUpsertOne);
        ASSERT_EQ(added.status, 201) << added.body.constData();
        const test::Reply doctor = session.backend->rest("POST", u"/rest/v1/doctors?select=*"_s,
            QJsonObject { { u"id"_s, test::StandinClient::newId() }, { u"full_name"_s, markup[1] },
                { u"specialization"_s, markup[0] }, { u"phone"_s, u"03001234568"_s } },
            &admin, test::kUpsertOne);
        ASSERT_EQ(doctor.status, 201) << doctor.body.constData();
        // The login follows both inserts, so the patient and the doctor are already in the backend
        // when the application signs in.
        QCoro::waitFor(test::StandinSession::settled(*container)->login(admin.email, admin.password, true));
        ASSERT_TRUE(test::StandinSession::settled(*container)->signedIn());
        ASSERT_TRUE(waitForLocation(u"/dashboard"_s));
    }

    QQuickItem *open(const HostilePage &page)
    {
        // Turns /patients/:id/edit into the route of the pulled patient. No patient object goes
        // along, so the page has just the id to work from. signInToHostileClinic() must have set
        // that id.
        AppServices::instance()->go(QString::fromLatin1(page.path).replace(u":id"_s, patientId));
        return waitFor(page.screen, 10000);
    }

    QQuickItem *openDialog(const HostilePage &page)
    {
        // The button has to be in view, so open() comes first. Null after 15 seconds means the
        // dialog did not open, and the caller asserts on it.
        click(item(page.dialogButton));
        QQuickItem *dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = popupItem(page.dialog)) != nullptr; }, 15000);
        return dialog;
    }

    QQuickItem *popupItem(const char *name)
    {
        for (QObject *o : window->findChildren<QObject *>(QString::fromLatin1(name))) {
            // A popup is a QObject and not an item, so its drawn item is reached as the parent of
            // its content item. Null stands for a dialog that is not open, which lets the same
            // call wait for it to close.
            auto *content = o->property("contentItem").value<QQuickItem *>();
            if (o->property("opened").toBool() && content)
                return content->parentItem();
        }
        return nullptr;
    }

    /// Types one of the markup texts into every field that takes typing, in turn; answers how
    /// many fields took it.
    int typeIntoEveryField()
    {
        // Moves on only for fields that are typed into, so four of them get texts 0, 1, 2 and 0.
        int next = 0;
        int typed = 0;
        for (QQuickItem *each : test::RenderedTree(window, {}).visibleItems()) {
            const bool field = each->inherits("QQuickTextInput") || each->inherits("QQuickTextEdit");
            if (!field || !each->isEnabled() || each->property("readOnly").toBool())
                continue;
            // Key events go to the window, which passes them to the item with the active focus, so
            // the field must hold it before the first character.
            each->forceActiveFocus(Qt::TabFocusReason);
            for (const QChar c : markup[next++ % markup.size()]) {
                // The character travels as the event's text under an unknown key, which also
                // carries the direction control that no ordinary key produces.
                QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            // Counts a field whose text holds "Ali", which of the three texts only the first does.
            // The first field typed into gets that text, so one willing field is enough for a
            // count above zero.
            typed += each->property("text").toString().contains(u"Ali"_s) ? 1 : 0;
        }
        return typed;
    }

    /// What the window draws: no markup and no direction control anywhere.
    void expectPlain(const std::string &where)
    {
        SCOPED_TRACE(where);
        const QList<QQuickItem *> items = test::RenderedTree(window, {}).visibleItems();
        for (const QStringList &problems :
            { test::markupProblems(items, { u"pitchText"_s }), test::directionControlProblems(items) })
            EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }

    /// Opens the list of every drop-down in view in turn and checks what it draws.
    void expectPlainChoices(const std::string &where)
    {
        for (QQuickItem *box : test::RenderedTree(window, {}).visibleItems()) {
            if (!box->inherits("QQuickComboBox") || !box->isEnabled())
                continue;
            auto *list = box->property("popup").value<QObject *>();
            ASSERT_NE(list, nullptr);
            // The popup is known here just as a QObject, so open and close are called by name.
            QMetaObject::invokeMethod(list, "open");
            // The property turns true when the opening transition has ended, so the list is
            // checked at its full size.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("opened").toBool(); }, 5000));
            expectPlain(where + " list of " + box->objectName().toStdString());
            QMetaObject::invokeMethod(list, "close");
            // Waits on visible, not opened, because opened is already false while the closing
            // transition still draws the list. The next list is opened only after that.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !list->property("visible").toBool(); }, 5000));
        }
    }

    /// True when a visible text of the window holds the text as its characters.
    bool drawsLiterally(const QString &text)
    {
        for (QQuickItem *each : test::RenderedTree(window, {}).visibleItems()) {
            if (each->inherits("QQuickText") && each->property("text").toString().contains(text))
                return true;
        }
        return false;
    }

    Listener listener;
    QStringList markup;
    QString patientId;
};

TEST_F(HostileTexts, MarkupFromUsersAndTheBackendIsDrawnAsTypedAndFetchesNothing)
{
    signInToHostileClinic();
    // An assertion that fails inside the helper returns from the helper alone; this one stops the
    // test.
    ASSERT_FALSE(HasFatalFailure());
    window->resize(1280, 800);

    // The pulled patient is listed and shown under the name exactly as it was registered.
    ASSERT_NE(open(pages[2]), nullptr);
    // The patient has to come over from the backend first, hence the long wait. The card may not
    // exist yet, so it is tested before its text is read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return item("patientCardTitle") && item("patientCardTitle")->property("text") == markup[0]; },
        30000))
        << "the pulled patient is listed under the name as its characters";
    expectPlain("search list");
    ASSERT_NE(open(pages[3]), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawsLiterally(markup[0]); }, 10000));
    EXPECT_TRUE(drawsLiterally(markup[1])) << "the image address is drawn as its characters";
    EXPECT_TRUE(drawsLiterally(u"After meals end"_s)) << "the direction control is taken out";
    expectPlain("profile");

    for (const HostilePage &page : pages) {
        const std::string where = page.path;
        ASSERT_NE(open(page), nullptr) << where;
        // The page's first lists have arrived once nothing on it is loading or moving.
        ASSERT_TRUE(test::waitForRest(window)) << where;
        expectPlain(where);
        // The count is ignored for a page, which may have no field to type into; a dialog must
        // take the text in at least one.
        typeIntoEveryField();
        expectPlain(where + " typed");
        expectPlainChoices(where);
        if (!page.dialogButton)
            continue;
        QQuickItem *dialog = openDialog(page);
        ASSERT_NE(dialog, nullptr) << where << " dialog";
        expectPlain(where + " dialog");
        EXPECT_GT(typeIntoEveryField(), 0) << where << " dialog";
        expectPlain(where + " dialog typed");
        expectPlainChoices(where + " dialog");
        // Gives the dialog up to three Escapes of two seconds each and stops as soon as it is
        // closed.
        for (int i = 0; i < 3 && popupItem(page.dialog); ++i) {
            QTest::keyClick(window, Qt::Key_Escape);
            (void)QTest::qWaitFor([&] { return !popupItem(page.dialog); }, 2000);
        }
    }

    // A request of the window's own to the same server, sent last: once it has arrived, any
    // address a text asked for would have arrived before it.
    QNetworkAccessManager *network = engine->networkAccessManager();
    ASSERT_NE(network, nullptr);
    // The caller owns a reply from get(), so it is held in a unique_ptr. It is declared before the
    // spy and therefore outlives it.
    std::unique_ptr<QNetworkReply> canary(
        network->get(QNetworkRequest(QUrl(u"http://127.0.0.1:%1/canary"_s.arg(listener.port())))));
    QSignalSpy done(canary.get(), &QNetworkReply::finished);
    // The signal also comes for an error reply, so the listener's 404 ends the wait.
    ASSERT_TRUE(done.wait(10000));
    // An exact comparison: a loaded image would put "GET /t.png HTTP/1.1" on a line of its own and
    // fail it.
    EXPECT_EQ(listener.requests().join(u'\n').toStdString(), "GET /canary HTTP/1.1")
        << "no text fetched an address";
}

} // namespace
} // namespace tovira
