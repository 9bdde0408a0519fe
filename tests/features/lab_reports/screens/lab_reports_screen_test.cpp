/*
 * Drives the lab reports page and its upload dialog, with fakes in place of the system's file
 * picker and URL launcher. Most tests open the page, open the dialog from its button, search for a
 * patient and pick a drawn row, then upload or expect a refusal, and check the form, the page and
 * the database table. A patient must be picked before an upload can succeed, and editing the
 * search afterwards drops the choice. The last test calls the file-opening function directly,
 * without a page.
 */
#include "care_screen_fixture.h"

#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/lab_reports/screens/lab_report_upload_form.h"
#include "features/lab_reports/screens/lab_reports_view.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/url_launcher.h"
#include "support/scrolled_list.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

class LabReportsScreenTest : public CareScreenTest
{
protected:
    void SetUp() override
    {
        CareScreenTest::SetUp();
        // AppServices takes ownership of the fake, so the plain pointer is kept before the move;
        // it is good only while AppServices still holds that picker. The tests use it to choose
        // the next file and to read the extensions asked for.
        auto picker = std::make_unique<FakeFilePicker>();
        filePicker = picker.get();
        AppServices::instance()->setFilePicker(std::move(picker));
    }
    // Gives null when the screen does not load, so callers assert on the result. The outcome of
    // the wait for the reports is dropped: a list still loading after 20 seconds shows up in the
    // caller's own checks.
    LabReportsView *open()
    {
        route(u"/dashboard"_s, u"/lab-reports"_s);
        if (!load(u"LabReportsScreen"_s))
            return nullptr;
        auto *view = fixture->find<LabReportsView>("labReportsView");
        (void)QTest::qWaitFor([&] { return !view->reports()->loading(); }, 20000);
        fixture->settle();
        return view;
    }
    /// The upload dialog's form, opened from the page's button.
    LabReportUploadForm *openUpload()
    {
        fixture->click(fixture->findItem("labUploadButton"));
        fixture->settle();
        return fixture->find<LabReportUploadForm>("labReportUploadForm");
    }
    // Picks the first match. It returns void because the fatal assertions of GoogleTest need that,
    // and a failed one leaves only this helper, not the test that called it.
    void searchAndPick(LabReportUploadForm *form, const QString &text)
    {
        form->editSearch(text);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !form->searching() && form->results()->rowCount() > 0; }, 20000));
        // Through the drawn row, so that the row's hand-over to its column is exercised too.
        // The list keeps the rows of an earlier search a while, hidden: the shown one is taken.
        QQuickItem *row = nullptr;
        // A list view's rows are children of its content item, so they are looked through there,
        // where visibility can be checked along with the name. Each try settles the scene first,
        // since the row is drawn only after the model has filled.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            fixture->settle();
            QQuickItem *list = fixture->findItem("uploadResults");
            QQuickItem *rows = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
            for (QQuickItem *at : rows ? rows->childItems() : QList<QQuickItem *>())
                if (at->objectName() == u"uploadResult0"_s && at->isVisible())
                    row = at;
            return row != nullptr;
        }));
        fixture->click(row);
        ASSERT_EQ(form->results()->rowCount(), 0) << "the click chose the row";
    }

    FakeFilePicker *filePicker = nullptr;
};

TEST_F(LabReportsScreenTest, AReportWithoutAFileIsPendingWithoutViewAndBlankSummaryReadsNone)
{
    storedPatient();
    LabReportsView *view = open();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(shown("appBarTitle"), u"Lab Reports"_s);
    EXPECT_TRUE(visible("labReportsEmpty"));

    LabReportUploadForm *form = openUpload();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    EXPECT_EQ(form->reportType(), u"CBC"_s);
    searchAndPick(form, u"Amina"_s);
    EXPECT_EQ(form->selectedName(), u"Amina Khan"_s);
    EXPECT_EQ(form->searchText(), u"Amina Khan"_s);
    EXPECT_EQ(form->results()->rowCount(), 0);
    // The type is stored without its outer spaces, while a summary of spaces only becomes NULL in
    // the table, as the query at the end shows. The card then puts its own wording in place of the
    // missing summary.
    form->setReportType(u"  Lipid Profile "_s);
    form->setSummary(u"   "_s);
    EXPECT_TRUE(run(form->uploadReport()));
    EXPECT_EQ(snack(), u"Report uploaded for Amina Khan."_s);

    // The page follows the table by itself, so the new report can arrive after the upload has
    // already finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->reports()->count() == 1; }, 20000));
    fixture->settle();
    EXPECT_EQ(shown("labReportTitle0"), u"Lipid Profile • Amina Khan"_s);
    EXPECT_EQ(shown("labReportSummary0"), u"No summary available"_s);
    EXPECT_EQ(fixture->findItem("labReportStatus0")->property("status"), u"pending"_s);
    EXPECT_FALSE(visible("labReportView0"));
    EXPECT_EQ(text(u"SELECT summary IS NULL FROM lab_reports_table"_s), u"1"_s);
}

// The dialog's search opens on one page of matches, and its drawn list scrolls on to the last
// one, which is picked by a tap on its row.
TEST_F(LabReportsScreenTest, UploadSearchOpensOnAPageAndScrollsOnToTheOldestMatch)
{
    // Thirty more than one page, so the first page cannot hold every match and the list has to
    // fetch again.
    const int patients = int(ListPager::pageRows) + 30;
    for (int i = 0; i < patients; ++i) {
        // The numbers are padded with zeros: for i = 7 the id is p007, the phone 03000000007 and
        // the name "Amina 007". Every name matches the search.
        LocalScreenTest::storedPatient(u"p%1"_s.arg(i, 3, 10, QChar(u'0')),
            u"0300%1"_s.arg(i, 7, 10, QChar(u'0')), u"Amina %1"_s.arg(i, 3, 10, QChar(u'0')));
    }
    ASSERT_NE(open(), nullptr);
    LabReportUploadForm *form = openUpload();
    ASSERT_NE(form, nullptr);
    PatientListModel *results = form->results();
    form->editSearch(u"amina"_s);
    ASSERT_TRUE(waitUntil([&] { return !form->searching() && results->rowCount() > 0; }));
    EXPECT_EQ(results->rowCount(), ListPager::pageRows) << "one page first, not every match";

    fixture->settle();
    QObject *list = fixture->findItem("uploadResults");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::scrolledOnTo(list, *results, patients));
    EXPECT_FALSE(results->canFetchMore({}));
    // A list view creates items only for rows near the visible part, so the last row has no item
    // to find or click until the view stands at the end.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    fixture->settle();
    const QByteArray lastName = "uploadResult" + QByteArray::number(patients - 1);
    QQuickItem *last = fixture->findItem(lastName.constData());
    ASSERT_NE(last, nullptr);
    fixture->click(last);
    // The last row is the patient stored first, so the matches run from the newest to the oldest.
    EXPECT_EQ(form->selectedName(), u"Amina 000"_s);
    EXPECT_EQ(results->rowCount(), 0);
}

TEST_F(LabReportsScreenTest, UploadChecksThePatientAndTheTypeBeforeWriting)
{
    storedPatient();
    ASSERT_NE(open(), nullptr);
    LabReportUploadForm *form = openUpload();
    ASSERT_NE(form, nullptr);

    EXPECT_FALSE(run(form->uploadReport()));
    EXPECT_EQ(form->errorText(), u"Please select a patient from the search results."_s);

    // Digits find the patient too, so the search does not go by name alone.
    searchAndPick(form, u"0300"_s);
    form->editSearch(u"Amina K"_s); // typing after the choice deselects
    EXPECT_EQ(form->selectedName(), QString());
    EXPECT_FALSE(run(form->uploadReport()));
    EXPECT_EQ(form->errorText(), u"Please select a patient from the search results."_s);

    form->editSearch(u"   "_s); // spaces only: results emptied, no search
    EXPECT_FALSE(form->searching());
    EXPECT_EQ(form->results()->rowCount(), 0);

    // The patient has to be picked again, since the typing above dropped the choice; otherwise the
    // missing patient would be reported before the blank type.
    searchAndPick(form, u"Amina"_s);
    form->setReportType(u"  "_s);
    EXPECT_FALSE(run(form->uploadReport()));
    EXPECT_EQ(form->errorText(), u"Report type is required."_s);
    // Counted after all three refusals, so none of them may have left a row behind.
    EXPECT_EQ(text(u"SELECT COUNT(*) FROM lab_reports_table"_s), u"0"_s);
}

TEST_F(LabReportsScreenTest, FilesOfExactlyTwentyMebibytesAreTakenAndLargerOnesRefused)
{
    storedPatient();
    ASSERT_NE(open(), nullptr);
    LabReportUploadForm *form = openUpload();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fileLabel(), u"Attach file (PDF/Image, optional)"_s);

    // The limit itself is still allowed: a file of exactly maxFileBytes is attached, and one byte
    // more is refused below.
    filePicker->setNextFile(
        PickedFile::fromBytes(u"scan.pdf"_s, QByteArray(LabReportUploadForm::maxFileBytes, 'x')));
    run(form->pickOneFile());
    EXPECT_EQ(filePicker->lastExtensions(),
        (QStringList { u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"heic"_s, u"webp"_s }));
    EXPECT_EQ(form->fileLabel(), u"scan.pdf"_s);
    EXPECT_EQ(form->errorText(), QString());

    bool read = false;
    // This file states its size apart from its content, which comes from the callback. The refusal
    // must rest on the size alone, so the callback never runs and a huge file is not loaded into
    // memory just to be turned down.
    filePicker->setNextFile(PickedFile(u"huge.png"_s, LabReportUploadForm::maxFileBytes + 1, [&] {
        read = true;
        return QByteArray();
    }));
    run(form->pickOneFile());
    EXPECT_EQ(form->errorText(), u"File must be smaller than 20MB."_s);
    EXPECT_EQ(form->fileLabel(), u"scan.pdf"_s); // the earlier choice stays
    EXPECT_FALSE(read);

    filePicker->setNextFile(std::nullopt); // cancelled: nothing changes
    run(form->pickOneFile());
    EXPECT_EQ(form->fileLabel(), u"scan.pdf"_s);
}

TEST_F(LabReportsScreenTest, AFileThatCannotBeOpenedSaysSo)
{
    auto launcher = std::make_unique<FakeUrlLauncher>();
    FakeUrlLauncher *urls = launcher.get();
    // The launcher moves into AppServices here; the pointer taken before the move is what lets the
    // test see which addresses were opened.
    AppServices::instance()->setUrlLauncher(std::move(launcher));
    LabReport withFile(
        { .id = u"r1"_s, .patientId = u"p1"_s, .reportType = u"CBC"_s, .filePath = u"clinic-a/r1.pdf"_s });
    LabReport withoutFile({ .id = u"r2"_s, .patientId = u"p1"_s, .reportType = u"CBC"_s });
    // A QPointer turns null when its object is destroyed, so work that finishes later can tell
    // that the container has gone.
    QPointer<ProviderContainer> guarded(&container);

    // A report without a file ends quietly, with no message. The next one has a path but gets no
    // address for it, so it must say so and still leave the launcher unused.
    run(openLabReportFile(guarded, withoutFile));
    EXPECT_EQ(snack(), QString());
    // No backend here, so no signed address comes back.
    run(openLabReportFile(guarded, withFile));
    EXPECT_EQ(snack(), u"Could not open the file."_s);
    EXPECT_TRUE(urls->opened().isEmpty());
}

} // namespace
} // namespace tovira::test
