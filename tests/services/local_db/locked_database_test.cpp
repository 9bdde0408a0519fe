/*
 * Checks that an encrypted database file whose key cannot be obtained fails with a typed cause,
 * keeps its bytes and opens again once the key returns. The fixture first builds a real file and
 * remembers its key; the tests then disturb the key entry, snapshot folder and store, and open the
 * file through a new database object. Attempts run through patientNamesIn, and lockOf turns the
 * exception into a cause that can be compared. The snapshots come after the test's own change to
 * the store, so any difference found later was made by the database object.
 */
#include "services/local_db/app_database.h"
#include "services/local_db/platform/database_state_error.h"
#include "services/local_db/sql/select_query.h"

#include "database_file_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QMap>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::await;
using Cause = DatabaseLockedError::Cause;

// Kept in ascending order, because patientNamesIn sorts by name and its result is compared with
// this list as a whole.
const QStringList patientNames = { u"Amina Khan"_s, u"Bilal Ahmed"_s, u"Sana Iqbal"_s };

/// Every file of the folder with its bytes.
QMap<QString, QByteArray> filesOf(const QDir &dir)
{
    // The map is ordered by file name, so two snapshots compare equal whatever order the directory
    // lists its entries in.
    QMap<QString, QByteArray> files;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files.insert(name, test::contentOf(dir.filePath(name)));
    return files;
}

QCoro::Task<QStringList> patientNamesIn(AppDatabase &database)
{
    SqlConnection *connection = co_await database.openedConnection();
    QStringList names;
    for (const SqlRow &row :
        connection->select(u"SELECT \"full_name\" FROM \"patients_table\" ORDER BY 1;"_s))
        names.append(std::get<QString>(row.at(0)));
    co_return names;
}

/// The cause of the locked database the task fails with; none when it fails otherwise or not.
std::optional<Cause> lockOf(QCoro::Task<QStringList> task)
{
    try {
        await(std::move(task));
    } catch (const DatabaseLockedError &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), error.message());
        return error.cause();
    } catch (const std::exception &error) {
        // A failure of another type is recorded without ending the test, and the caller then gets
        // nullopt, which also fails its comparison with a cause.
        ADD_FAILURE() << "failed otherwise: " << error.what();
    }
    return std::nullopt;
}

/// A clinic's encrypted file with three patients, as an earlier run left it.
class LockedDatabase : public test::DatabaseFolderTest
{
protected:
    void SetUp() override
    {
        auto database = makeDatabase();
        for (int i = 0; i < patientNames.size(); ++i) {
            // The rows are one second apart: the third one, with i = 2, is created at
            // 1'700'000'002.
            const DateTime created = DateTime::fromSecondsSinceEpoch(1'700'000'000 + i);
            await(database->upsertRow(database->patientsTable(),
                PatientsTableCompanion::insert({ .id = u"p%1"_s.arg(i),
                    .clinicId = u"c1"_s,
                    .fullName = patientNames[i],
                    .mobile = u"03001234567"_s,
                    .createdAt = created,
                    .updatedAt = created })));
        }
        await(database->close());
        key = storedKey();
        // The key can only be read once the database has stored it. A fatal failure here keeps the
        // test body from running with a key of the wrong length.
        ASSERT_EQ(key.size(), 44);
    }

    QString key;
};

TEST_F(LockedDatabase, MissingWrongOrUnreadableKeyTouchesNothingAndTheRightKeyOpensEveryRow)
{
    struct Case
    {
        const char *name;
        // Takes the fixture as an argument so that the table of cases can be built before any of
        // them changes the store.
        std::function<void(LockedDatabase &)> lock;
        Cause cause;
        QString message;
        QString logged;
    };
    const QString otherKey = u"b3RoZXIgbWFjaGluZSdzIGtleQ-_otherotherother="_s;
    const Case cases[] = {
        { "key entry missing",
            [](LockedDatabase &t) { await(t.store->remove(DatabaseEncryptionService::keyEntry)); },
            Cause::KeyMissing, DatabaseLockedError::keyMessage, u"holds no database key"_s },
        { "empty key entry",
            [](LockedDatabase &t) { t.store->setEntry(DatabaseEncryptionService::keyEntry, QString()); },
            Cause::KeyMissing, DatabaseLockedError::keyMessage, u"holds no database key"_s },
        { "key of another machine",
            [otherKey](
                LockedDatabase &t) { t.store->setEntry(DatabaseEncryptionService::keyEntry, otherKey); },
            Cause::KeyMismatch, DatabaseLockedError::keyMessage, u"does not open the file"_s },
        { "store read fails",
            [](LockedDatabase &t) { t.store->failReadsOf(DatabaseEncryptionService::keyEntry); },
            Cause::StoreUnavailable, DatabaseLockedError::storeMessage, u"could not be read"_s },
    };
    // The cases share one file and one store, so each round has to end with the right key restored
    // and the database closed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.lock(*this);
        const auto filesBefore = filesOf(QDir(dir.path()));
        const auto entriesBefore = store->entries();

        auto database = makeDatabase();
        {
            test::MessageCollector log;
            EXPECT_EQ(lockOf(patientNamesIn(*database)), c.cause);
            // Asked again, it is still locked and still touches nothing.
            EXPECT_EQ(lockOf(patientNamesIn(*database)), c.cause);
            const QString logged = log.messages().join(u'\n');
            EXPECT_TRUE(logged.contains(c.logged)) << logged.toStdString();
            EXPECT_FALSE(logged.contains(key)) << "no key value in the log";
            EXPECT_FALSE(logged.contains(otherKey)) << "no key value in the log";
        }
        // lockOf hands back only the cause, so the message shown to the user is read from a
        // further attempt.
        try {
            await(patientNamesIn(*database));
        } catch (const DatabaseLockedError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(filesOf(QDir(dir.path())), filesBefore) << "every file as it was, and no new one";
        EXPECT_EQ(store->entries(), entriesBefore) << "nothing written to the store";

        // The right key back: the same object opens, and so does a later start.
        store->failReadsOf(std::nullopt);
        // Both kinds of damage are undone whichever case ran: the first three need the entry back,
        // the last one needs reads to work again.
        store->setEntry(DatabaseEncryptionService::keyEntry, key);
        EXPECT_EQ(await(patientNamesIn(*database)), patientNames);
        await(database->close());
        auto later = makeDatabase();
        EXPECT_EQ(await(patientNamesIn(*later)), patientNames);
        await(later->close());
        // Opening twice after the lock has not replaced the key with another one.
        EXPECT_EQ(storedKey(), key);
    }
}

// A file left by a conversion is encrypted with the lost key as well: no new key replaces it.
TEST_F(LockedDatabase, ConversionLeftoverWithoutItsKeyIsKept)
{
    const QString leftover = databasePath() + DatabaseEncryptionService::encryptedMigrationSuffix;
    // With the file renamed, nothing lies under the database's own name, so only the leftover
    // shows that encrypted data exists.
    ASSERT_TRUE(QFile::rename(databasePath(), leftover));
    await(store->remove(DatabaseEncryptionService::keyEntry));
    const auto filesBefore = filesOf(QDir(dir.path()));

    auto database = makeDatabase();
    EXPECT_EQ(lockOf(patientNamesIn(*database)), Cause::KeyMissing);
    await(database->close());
    EXPECT_EQ(filesOf(QDir(dir.path())), filesBefore);
    // The key was the only entry, so a newly generated one would show up here.
    EXPECT_TRUE(store->entries().isEmpty());
}

} // namespace
} // namespace tovira
