/*
 * Stores one patient with two visits, a prescription, an invoice and two lab reports, then renders
 * the profile and history pages to PNG files. The records are written once and shared by every
 * picture, while the QML fixture, the theme and the router are set up anew for each combination of
 * page, theme and window size. Each combination waits until its data shows, saves the top of the
 * page, scrolls the body to its end and saves again. Two pages, two themes and two sizes make
 * eight combinations and sixteen files.
 */
#include "patient_record_screen_fixture.h"

#include "features/billing/providers/invoice_providers.h"
#include "features/lab_reports/providers/lab_report_providers.h"

#include <QDir>
#include <QImage>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

/// Pictures of the profile and history pages inside the frame, light and dark, wide and narrow,
/// written to $TOVIRA_SCREENSHOT_DIR (run under xvfb-run; skipped without the variable).
class PatientRecordScreenshots : public PatientRecordScreenTest
{
};

TEST_F(PatientRecordScreenshots, ProfileAndHistoryInBothThemesAndWidths)
{
    // An unset variable and an empty one both read as empty here, and the skip leaves the test
    // before any record is stored.
    const QString folder = qEnvironmentVariable("TOVIRA_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TOVIRA_SCREENSHOT_DIR is not set";
    ASSERT_TRUE(QDir().mkpath(folder));

    Patient::Fields fields
        = patient(u"p1"_s, u"0300-1234567"_s, u"35202-1234567-1"_s, u"Amina Khan"_s).fields();
    fields.age = 34;
    fields.gender = u"Female"_s;
    fields.bloodGroup = u"B+"_s;
    fields.allergies = u"Penicillin, peanuts"_s;
    run(container.read(patientRepositoryProvider)
            ->registerPatient(Patient(fields), clinic(), receptionist()->id));
    // Set after registration, so this number is only on the copy handed to the pages and not in
    // what registerPatient received.
    fields.patientNumber = u"P-00042"_s;
    const Patient shownPatient(fields);

    storedVisit({ .id = u"v1"_s,
        .visitDate = at(18),
        .chiefComplaint = u"Fever and sore throat for three days"_s,
        .diagnosis = u"Acute pharyngitis"_s,
        .bloodPressure = u"120/80"_s,
        .pulse = u"88"_s,
        .temperature = u"101 F"_s,
        .followUpDate = at(25),
        .visitType = u"consultation"_s });
    // No diagnosis, vitals or follow-up date here, so the pictures also hold a visit with those
    // values missing.
    storedVisit({ .id = u"v2"_s,
        .visitDate = at(4),
        .chiefComplaint = u"Routine check-up"_s,
        .visitType = u"follow_up"_s });
    // The lines go from complete to bare: the first has dosage, frequency and duration, the second
    // lacks the frequency, the third has only a name. All belong to v1, the only visit with a
    // prescription, which is why the wait below expects exactly one "medicinesGiven" item.
    storedPrescription(u"rx1"_s, u"v1"_s,
        { medicineLine(u"l1"_s, u"rx1"_s, u"Amoxicillin 500mg"_s, u"1 capsule"_s, u"1-1-1"_s, u"5"_s),
            medicineLine(u"l2"_s, u"rx1"_s, u"Paracetamol"_s, u"1 tablet"_s, std::nullopt, u"3"_s),
            medicineLine(
                u"l3"_s, u"rx1"_s, u"Warm salt gargles"_s, std::nullopt, std::nullopt, std::nullopt) });
    run(container.read(invoiceRepositoryProvider)
            ->createInvoice(Invoice({ .id = u"i1"_s,
                                .patientId = u"p1"_s,
                                .createdAt = at(18, 11),
                                .updatedAt = at(18, 11),
                                .items = { InvoiceItem({ .id = u"i1-1"_s,
                                    .invoiceId = u"i1"_s,
                                    .itemName = u"Consultation"_s,
                                    .unitPrice = 1250.75,
                                    .createdAt = at(18, 11) }) } }),
                clinic()));
    auto reports = container.read(labReportRepositoryProvider);
    LabReport::Fields cbc = labReport(u"r1"_s, u"p1"_s, u"cbc.pdf"_s).fields();
    cbc.reportType = u"Complete Blood Count"_s;
    cbc.summary = u"Raised white cell count"_s;
    cbc.createdAt = at(19);
    run(reports->createReport(LabReport(cbc), clinic(), std::nullopt));
    LabReport::Fields xray = labReport(u"r2"_s, u"p1"_s, u"xray.png"_s).fields();
    xray.reportType = u"Chest X-ray"_s;
    xray.createdAt = at(19, 10);
    run(reports->createReport(LabReport(xray), clinic(), QByteArray("png")));
    // r1 was created without file bytes, so its path and completed status are written straight
    // into the table. This has to follow createReport, as the UPDATE needs the row to exist.
    SqlConnection *connection = run(container.read(appDatabaseProvider)->openedConnection());
    connection->execute(
        u"UPDATE lab_reports_table SET file_path = 'clinic-a/p1/cbc.pdf', status = 'completed' "
        "WHERE id = 'r1'"_s);

    // One page to picture: the items that must be visible before the grab, where alsoShown may be
    // null, and the list that is scrolled for the second grab.
    struct Shot
    {
        QString page;
        const char *shownItem;
        const char *alsoShown;
        const char *body;
    };
    for (const Shot &shot : { Shot { u"profile"_s, "visitCard1", "labTile1", "patientProfileBody" },
             Shot { u"history"_s, "timelineCard4", nullptr, "patientHistoryBody" } }) {
        for (const bool dark : { false, true }) {
            for (const QSize size : { QSize(1366, 800), QSize(800, 720) }) {
                // The two-argument call fills %1 and %2 in one pass, the chained calls fill %3 and
                // %4, giving for example "profile-dark-1366x800.png".
                const QString name = u"%1-%2-%3x%4.png"_s.arg(shot.page, dark ? u"dark"_s : u"light"_s)
                                         .arg(size.width())
                                         .arg(size.height());
                SCOPED_TRACE(name.toStdString());
                // Replaces the fixture of the previous round, while the container with the stored
                // records stays. Container, theme and router are all set before the load below, so
                // the page is built with them from the start.
                fixture.emplace();
                AppServices::instance()->setContainer(&container);
                AppServices::instance()->setDarkTheme(dark);
                router.emplace(receptionist(), u"/patients/search"_s);
                router->push(u"/patients/p1"_s, QVariant::fromValue(shownPatient));
                // The history page goes on top of the profile, as a user would reach it, so its
                // stack is search, profile, history.
                if (shot.page == u"history"_s)
                    router->push(u"/patients/p1/history"_s, QVariant::fromValue(shownPatient));
                AppServices::instance()->setRouter(&*router);
                ASSERT_NE(fixture->load(u"RouterPageStack { anchors.fill: parent }\nDialogLayer {}"_s,
                              size.width(), size.height(), dark),
                    nullptr);
                // Every list, the stored patient and the one prescription's lines have arrived.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        // A null alsoShown counts as met. Only visible "medicinesGiven" items are
                        // counted, so one on a page hidden underneath would not make the number
                        // two.
                        return visible(shot.shownItem) && (!shot.alsoShown || visible(shot.alsoShown))
                            && madeCards(u"medicinesGiven"_s, true) == 1
                            && container.read(storedPatientProvider(u"p1"_s)).hasValue();
                    },
                    20000));
                fixture->settle();
                // A picture that cannot be saved is reported and the loop goes on to the others,
                // whereas a failed ASSERT ends the whole test.
                EXPECT_TRUE(fixture->window()->grabWindow().save(QDir(folder).filePath(name)));
                // And scrolled to the end, where the last visit cards are.
                QQuickItem *body = item(shot.body);
                ASSERT_NE(body, nullptr);
                QMetaObject::invokeMethod(body, "positionViewAtEnd");
                fixture->settle();
                // replace() changes a string in place, so it works on a copy of the const name:
                // "profile-dark-1366x800.png" becomes "profile-dark-1366x800-end.png".
                EXPECT_TRUE(fixture->window()->grabWindow().save(
                    QDir(folder).filePath(QString(name).replace(u".png"_s, u"-end.png"_s))));
            }
        }
    }
}

} // namespace
} // namespace tovira::test
