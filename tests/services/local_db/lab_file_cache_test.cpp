/*
 * Exercises the folder of cached lab report files on a real temporary directory: writing and
 * reading with a key, file modes, refused names, deletion and the sweep. The fixture gives each
 * test its own documents folder, and files lie below it as cache folder, report id, file name. The
 * tests look at the disk itself as well as at returned values, since leftover files and folders
 * are part of what is checked.
 */
#include "services/local_db/lab_file_cache.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/file_operations.h"

#include "database_file_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;

class LabFileCache : public ::testing::Test
{
public:
    [[nodiscard]] QString cachePath(const QString &relative = {}) const
    {
        const QString root = dir.filePath(labFileCacheFolderName);
        return relative.isEmpty() ? root : root + u'/' + relative;
    }
    QString cache(const QString &reportId, const QString &fileName, const QByteArray &bytes)
    {
        return await(cacheLabFile(documents, key, reportId, fileName, bytes));
    }

    QTemporaryDir dir;
    // Takes its path from dir, which therefore has to be declared before it.
    FixedDocumentsFolder documents { dir.path() };
    const QByteArray key = QByteArray(32, 'k');
};

TEST_F(LabFileCache, CachingCreatesTheFoldersAndReplacesASameNamedFile)
{
    const QString path = cache(u"report-1"_s, u"blood test.pdf"_s, "first");
    EXPECT_EQ(path, cachePath(u"report-1/blood test.pdf"_s));
    EXPECT_EQ(cache(u"report-1"_s, u"blood test.pdf"_s, "second"), path);

    EXPECT_EQ(QDir(cachePath(u"report-1"_s)).entryList(QDir::Files), QStringList { u"blood test.pdf"_s });
    EXPECT_EQ(await(readCachedLabFile(path, key)), std::optional<QByteArray>("second"));
    // A file that was never cached reads as no value, not as an error.
    EXPECT_EQ(await(readCachedLabFile(cachePath(u"report-2/none.pdf"_s), key)), std::nullopt);
}

TEST_F(LabFileCache, CachedFilesAndTheirFoldersAreTheOwnersOnly)
{
    // Under this mask plain creation would give 0755 and 0644, so the narrower modes must be asked
    // for by the cache. The mask belongs to the whole process and is put back before any check can
    // leave the test.
    const mode_t previous = ::umask(022);
    const QString path = cache(u"report-1"_s, u"scan.pdf"_s, "bytes");
    ::umask(previous);
    const auto modeOf = [](const QString &file) {
        struct stat info
        {
        };
        // A failed stat yields 0777, which matches neither expected mode, so a missing file fails
        // the test.
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 0777 : 0777u;
    };
    EXPECT_EQ(modeOf(cachePath()), 0700u);
    EXPECT_EQ(modeOf(cachePath(u"report-1"_s)), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(LabFileCache, NamesThatLeaveTheirFolderAreRefused)
{
    const struct
    {
        QString reportId;
        QString fileName;
    } cases[] = { { u"report"_s, u"../../escape.pdf"_s }, { u"report"_s, u"sub/escape.pdf"_s },
        { u"report"_s, u"sub\\escape.pdf"_s }, { u"report"_s, u".."_s }, { u"report"_s, u""_s },
        { u"../outside"_s, u"scan.png"_s }, { u""_s, u"scan.png"_s }, { u"."_s, u"scan.png"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.reportId + u" / "_s + c.fileName).toStdString());
        EXPECT_THROW(cache(c.reportId, c.fileName, "bytes"), FileOperationError);
    }
    // Not even the cache's root folder may appear: names are refused before anything is created.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(LabFileCache, DeletingTheLastFileRemovesItsFolder)
{
    const QString only = cache(u"a"_s, u"scan.png"_s, "a");
    const QString first = cache(u"b"_s, u"one.pdf"_s, "b1");
    cache(u"b"_s, u"two.pdf"_s, "b2");
    const QString gone = cache(u"c"_s, u"gone.pdf"_s, "c");
    // The file vanishes behind the cache's back; deleting it must still succeed and clear the
    // empty folder c.
    QFile::remove(gone);

    await(deleteCachedLabFile(only));
    await(deleteCachedLabFile(first));
    await(deleteCachedLabFile(gone));

    EXPECT_EQ(QDir(cachePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { u"b"_s });
    EXPECT_EQ(QDir(cachePath(u"b"_s)).entryList(QDir::Files), QStringList { u"two.pdf"_s });
}

TEST_F(LabFileCache, SweepDeletesTheFoldersItIsAllowedToAndPassesOverFailures)
{
    // With nothing cached yet, the sweep must neither fail nor create the folder.
    await(sweepCachedLabFiles(documents, [](QString) -> QCoro::Task<bool> { co_return true; }));
    EXPECT_FALSE(QFile::exists(cachePath()));

    for (const QString &id : { u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s })
        cache(id, u"file.pdf"_s, "x");
    QFile stray(cachePath(u"stray.txt"_s));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    QStringList asked;
    await(sweepCachedLabFiles(documents, [&asked](QString id) -> QCoro::Task<bool> {
        asked.append(id);
        // A lookup that throws keeps its folder, and the sweep still goes on to r4.
        if (id == u"r3"_s)
            throw std::runtime_error("lookup failed");
        co_return id != u"r2"_s;
    }));

    // The stray file is not taken for a report: no question is asked about it and it stays.
    EXPECT_EQ(asked, (QStringList { u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s }));
    EXPECT_EQ(QDir(cachePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        (QStringList { u"r2"_s, u"r3"_s, u"stray.txt"_s }));
}

} // namespace
} // namespace tovira
