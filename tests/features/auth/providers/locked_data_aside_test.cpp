/*
 * Checks what happens to a local database that cannot be used, and the way out through
 * moveLockedDataAside(). The fixture leaves a closed database with three doctors and a kept
 * session; each test then spoils one thing in the secure store and starts a new run. dataLocked()
 * tells whether moving the file is on offer. After a move, the old holder is done with and
 * settled() has to be asked again for the new one.
 */
#include "locked_database_fixture.h"

#include "features/auth/screens/login_form.h"
#include "services/database/secure_session_storage.h"
#include "services/local_db/platform/raw_sqlite_connection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using test::filesOf;
using test::LockedDatabaseSession;

TEST_F(LockedDatabaseSession, ALockedFileIsMovedAsideWholeAndTheNextStartBeginsFresh)
{
    // Only the key entry goes. The session entry stays, which is why the fresh start further down
    // can sign in without a password.
    QCoro::waitFor(session.store->remove(DatabaseEncryptionService::keyEntry));
    const QString folder = session.documents->path();
    // Taken while the database is closed, names and bytes together, as the measure for the kept
    // folder.
    const auto lockedFiles = filesOf(folder);
    ASSERT_TRUE(lockedFiles.contains(AppDatabase::fileName));

    startRun();
    auto holder = settled();
    ASSERT_FALSE(holder->signedIn());
    ASSERT_TRUE(holder->dataLocked());
    LoginForm form;
    // The form is connected before the move, so that it learns the new place from the holder.
    form.setAuth(holder.get());
    EXPECT_TRUE(form.dataLocked());

    // A spy sees only signals sent after it is made, so it has to come before the move.
    QSignalSpy moved(holder.get(), &AuthNotifier::lockedDataMoved);
    const std::optional<QString> aside = QCoro::waitFor(holder->moveLockedDataAside());
    ASSERT_TRUE(aside);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(form.movedAsideTo(), *aside) << "the page says where the file is kept";
    EXPECT_TRUE(aside->startsWith(folder + u"/tovira-locked-"_s)) << aside->toStdString();
    // Masks out the read bits for group and others; the result is empty only if neither is set.
    EXPECT_EQ(QFile::permissions(*aside) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::Permissions {})
        << "the kept folder is its owner's only";

    // Every file as it was, in the kept folder; none left where the next database opens.
    EXPECT_EQ(filesOf(*aside), lockedFiles);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(AppDatabase::fileName)));
    // It still opens with its own key, should that be found again: nothing was lost.
    RawSqliteConnection raw = RawSqliteConnection::open(QDir(*aside).filePath(AppDatabase::fileName));
    DatabaseEncryptionService::configureRawDatabase(raw.handle(), key);
    EXPECT_EQ(raw.query(u"SELECT count(*) AS n FROM doctors_table;"_s).first().value(u"n"_s).toLongLong(), 3);
    // Closed before the folder is compared with the first snapshot again.
    raw.close();

    // A new holder over a new, empty database resumes the kept session: the backend fills it.
    auto fresh = settled();
    EXPECT_NE(fresh, holder);
    ASSERT_TRUE(fresh->signedIn()) << fresh->error().toStdString();
    EXPECT_FALSE(fresh->dataLocked());
    const auto database = container->read(appDatabaseProvider);
    EXPECT_TRUE(QCoro::waitFor(database->select(database->doctorsTable()).get()).isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(AppDatabase::fileName)));
    EXPECT_EQ(filesOf(*aside), lockedFiles) << "the kept folder is left alone";
}

TEST_F(LockedDatabaseSession, OnlyAMissingOrWrongKeyOffersToMoveTheFileAside)
{
    // Here the key is still stored but cannot be read. That may pass, so the holder gives the
    // store's message and moveLockedDataAside() must answer nothing and leave the file in place.
    session.store->failReadsOf(DatabaseEncryptionService::keyEntry);
    startRun();
    auto holder = settled();
    EXPECT_FALSE(holder->signedIn());
    EXPECT_EQ(holder->error(), DatabaseLockedError::storeMessage);
    EXPECT_FALSE(holder->dataLocked()) << "the store may come back with the key";
    EXPECT_EQ(QCoro::waitFor(holder->moveLockedDataAside()), std::nullopt);
    EXPECT_TRUE(QFile::exists(QDir(session.documents->path()).filePath(AppDatabase::fileName)));
    session.store->failReadsOf(std::nullopt);
}

TEST_F(LockedDatabaseSession, AUserOfAnotherClinicIsNeverShownAFileItsOwnerDidNotSignOutOf)
{
    // An earlier version's sign-out cut short: the session is gone, the file and its key stay.
    QCoro::waitFor(session.store->remove(SecureSessionStorage::key.toString()));
    const QString folder = session.documents->path();
    const test::Account other = session.backend->createClinic(u"Valley Clinic"_s);

    startRun();
    auto holder = settled();
    ASSERT_FALSE(holder->signedIn());
    // The account and password are right. The login still has to fail, because the file belongs to
    // the first clinic.
    QCoro::waitFor(holder->login(other.email, other.password, true));
    EXPECT_FALSE(holder->signedIn());
    EXPECT_EQ(holder->error(), DatabaseLockedError::otherClinicMessage);
    EXPECT_TRUE(holder->dataLocked());
    EXPECT_FALSE(session.sessionKept()) << "the new user's session ends with the refusal";
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(AppDatabase::fileName))) << "kept for its own clinic";

    // Set aside, the same sign-in starts fresh with none of the first clinic's rows.
    const auto aside = QCoro::waitFor(holder->moveLockedDataAside());
    ASSERT_TRUE(aside);
    // The old holder refused this user; the one fetched after the move works over a new database,
    // so the same login can succeed.
    auto fresh = settled();
    QCoro::waitFor(fresh->login(other.email, other.password, true));
    ASSERT_TRUE(fresh->signedIn()) << fresh->error().toStdString();
    EXPECT_EQ(fresh->state().profile->fields().clinicId, other.clinicId);
    const auto database = container->read(appDatabaseProvider);
    EXPECT_TRUE(QCoro::waitFor(database->select(database->doctorsTable()).get()).isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(*aside).filePath(AppDatabase::fileName)));
}

} // namespace
} // namespace tovira
