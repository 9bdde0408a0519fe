/*
 * Checks how a lab report's file is kept on disk beside its database row, and when the sweep may
 * delete it. Each report has a cache folder named after its id, which must stay until the row
 * shows an uploaded file. Creation makes the folder before the row exists, so the sweep could
 * mistake a report in progress for an orphan; one test stops creation at that point by holding
 * back the database key. The list's patient names and order are checked last.
 */
#include "data_access_fixture.h"

#include "repositories/lab_report_repository.h"
#include "services/local_db/lab_file_cache.h"

#include <QCoroSignal>
#include <QFile>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

const QString clinic = u"clinic-a"_s;

/// A key store whose reads wait until it is opened: holds a database's first opening back.
class GatedSecureStore final : public QObject, public SecureStore
{
    Q_OBJECT
public:
    // Suspends the caller until opened() is emitted, then reads from the inner store. Once the
    // store is open, reads go straight through.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!_open)
            co_await qCoro(this, &GatedSecureStore::opened);
        co_return co_await _inner.read(key);
    }
    // Writing and removing do not wait; reads alone hold the opening back.
    QCoro::Task<void> write(QString key, QString value) override { return _inner.write(key, value); }
    QCoro::Task<void> remove(QString key) override { return _inner.remove(key); }
    void open()
    {
        // Set before the signal, so a read started by a resumed coroutine does not wait for a
        // signal that has already gone.
        _open = true;
        Q_EMIT opened();
    }
    [[nodiscard]] bool isOpen() const { return _open; }
Q_SIGNALS:
    void opened();

private:
    InMemorySecureStore _inner;
    bool _open = false;
};

class LabReportRepositoryTest : public DataAccessTest
{
protected:
    void SetUp() override
    {
        DataAccessTest::SetUp();
        reports = std::make_shared<LabReportRepository>(database, nullptr);
    }
    // Looks for the report's folder only and says nothing about the file inside.
    [[nodiscard]] bool cached(const QString &reportId) const { return QDir(cacheFolder()).exists(reportId); }
    // Makes a folder as a cut-short attempt would leave it, with no row in the database. The file
    // is closed when it goes out of scope.
    void makeCacheFolder(const QString &reportId)
    {
        ASSERT_TRUE(QDir().mkpath(QDir(cacheFolder()).filePath(reportId)));
        QFile file(QDir(cacheFolder()).filePath(reportId + u"/scan.pdf"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4");
    }

    std::shared_ptr<LabReportRepository> reports;
};

TEST_F(LabReportRepositoryTest, NewReportCachesItsFileAndWaitsPending)
{
    run(reports->createReport(labReport(u"r1"_s, u"p1"_s, u"cbc.pdf"_s), clinic, QByteArray("%PDF-1.4 cbc")));
    run(reports->createReport(labReport(u"r2"_s, u"p1"_s, u"none.pdf"_s), clinic, std::nullopt));

    const QString path = QDir(cacheFolder()).filePath(u"r1/cbc.pdf"_s);
    // The file is read back with the database's lab file key, which ties the cached bytes to this
    // database.
    EXPECT_EQ(run(readCachedLabFile(path, run(database->labFileKey()))), QByteArray("%PDF-1.4 cbc"));
    EXPECT_EQ(text(u"SELECT local_file_path FROM lab_reports_table WHERE id = 'r1'"_s), path);
    EXPECT_EQ(
        text(
            u"SELECT status || '/' || local_op || '/' || clinic_id FROM lab_reports_table WHERE id = 'r1'"_s),
        u"pending/insert/clinic-a"_s);
    EXPECT_EQ(text(u"SELECT file_path FROM lab_reports_table WHERE id = 'r1'"_s), QString());
    // Without bytes nothing is cached and no local path is kept.
    EXPECT_FALSE(cached(u"r2"_s));
    EXPECT_EQ(text(u"SELECT local_file_path FROM lab_reports_table WHERE id = 'r2'"_s), QString());
}

// Covers a row without a file_path (kept), a row with one (removed), a folder with no row
// (removed) and a loose file that is not a report folder (kept).
TEST_F(LabReportRepositoryTest, SweepRemovesOrphanAndUploadedFoldersAndKeepsWaitingOnes)
{
    run(reports->createReport(labReport(u"waiting"_s, u"p1"_s, u"a.pdf"_s), clinic, QByteArray("a")));
    // Belongs to a second clinic, so the sweep is shown to work across clinics.
    run(reports->createReport(labReport(u"uploaded"_s, u"p1"_s, u"b.pdf"_s), u"clinic-b"_s, QByteArray("b")));
    // A filled file_path is what marks the file as uploaded and its cached copy as no longer
    // needed.
    execute(u"UPDATE lab_reports_table SET file_path = 'clinic-b/p1/uploaded_b.pdf' WHERE id = 'uploaded'"_s);
    makeCacheFolder(u"orphan"_s);
    QFile stray(QDir(cacheFolder()).filePath(u"notes.txt"_s));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    run(reports->sweepOrphanFiles());

    EXPECT_TRUE(cached(u"waiting"_s));
    EXPECT_FALSE(cached(u"uploaded"_s));
    EXPECT_FALSE(cached(u"orphan"_s));
    EXPECT_TRUE(QFile::exists(stray.fileName()));
}

TEST_F(LabReportRepositoryTest, SweepLeavesAReportBeingCreatedAlone)
{
    // The report is being created while the database is still opening: its folder is there
    // (made by an attempt cut short), its sealed file waits for the key and its row for the file.
    makeCacheFolder(u"new"_s);
    auto gated = std::make_shared<GatedSecureStore>();
    auto opening = std::make_shared<AppDatabase>(gated, folder, clock);
    LabReportRepository repository(opening, nullptr);
    // A QCoro task starts running at once and stops at the closed gate, so creation is already
    // under way here. The task is kept so that it can be finished later.
    QCoro::Task<LabReport> creating
        = repository.createReport(labReport(u"new"_s, u"p1"_s, u"x.png"_s), clinic, QByteArray("png"));
    ASSERT_TRUE(cached(u"new"_s));

    // Opening the gate after two seconds turns what would be an endless wait into a failed check
    // below.
    QTimer::singleShot(2000, gated.get(), &GatedSecureStore::open); // only if the sweep waits for the row
    run(repository.sweepOrphanFiles());
    EXPECT_FALSE(gated->isOpen()) << "the sweep looked the half-made report up";
    EXPECT_TRUE(cached(u"new"_s));

    // Creation waits for the key, so the gate opens before the task is awaited.
    gated->open();
    run(std::move(creating));
    // Now the report is no longer in progress, and the folder stays because its row is still
    // waiting for upload.
    run(repository.sweepOrphanFiles());
    EXPECT_TRUE(cached(u"new"_s));
    EXPECT_TRUE(run(opening->getLabReportByIdUnscoped(u"new"_s)).has_value());
    // This database is separate from the fixture's, which is the only one TearDown closes.
    run(opening->close());
}

TEST_F(LabReportRepositoryTest, ListJoinsPatientNamesNewestFirst)
{
    execute(
        u"INSERT INTO patients_table (id, clinic_id, full_name, mobile, created_at, updated_at) VALUES ('p1', 'clinic-a', 'Amina Khan', '0300', 0, 0)"_s);
    // Moves creation to 11 March, one day after the helper's default, so r2 must come first.
    LabReport::Fields later = labReport(u"r2"_s, u"p1"_s, std::nullopt).fields();
    later.createdAt = at(11);
    run(reports->createReport(labReport(u"r1"_s, u"ghost"_s, std::nullopt), clinic, std::nullopt));
    run(reports->createReport(LabReport(later), clinic, std::nullopt));

    // Takes the first list the watch delivers and stops there.
    const QList<LabReport> listed = run(reports->watchLabReports(clinic).first());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0]->patientName, u"Amina Khan"_s);
    EXPECT_EQ(listed[1]->patientName, u"Unknown Patient"_s);
    EXPECT_EQ(listed[1]->status, u"pending"_s);
}

} // namespace
} // namespace tovira::test

#include "lab_report_repository_test.moc"
