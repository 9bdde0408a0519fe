/*
 * Checks that the linked SQLite library encrypts a keyed database and accepts an upsert. One
 * connection sets a key, fills a table and closes at the end of its block; the raw file is then
 * read without SQLite, and a second connection tries another key.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

struct Db
{
    sqlite3 *handle = nullptr;
    explicit Db(const std::string &path)
    {
        EXPECT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
    }
    ~Db() { sqlite3_close(handle); }
    int exec(const std::string &sql) { return sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr); }
    // Answers the first column of the first row as text. An error, no row and a NULL value all
    // come back as an empty string, so callers cannot tell them apart.
    std::string scalar(const std::string &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            out = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    }
};

TEST(SqlCipher, KeyedFileIsEncryptedAndSupportsUpsert)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("t.sqlite")).toStdString();
    {
        Db db(path);
        ASSERT_EQ(db.exec("PRAGMA key = 'correct horse';"), SQLITE_OK);
        EXPECT_FALSE(db.scalar("PRAGMA cipher_version;").empty());
        ASSERT_EQ(db.exec(R"(CREATE TABLE "t" ("id" TEXT NOT NULL PRIMARY KEY, "v" INTEGER);)"), SQLITE_OK);
        ASSERT_EQ(db.exec(R"(INSERT INTO "t" ("id", "v") VALUES ('a', 1);)"), SQLITE_OK);
        ASSERT_EQ(db.exec(R"(INSERT INTO "t" ("id", "v") VALUES ('a', 2) ON CONFLICT ("id") DO UPDATE SET "v" = "excluded"."v";)"),
                  SQLITE_OK);
        EXPECT_EQ(db.scalar(R"(SELECT "v" FROM "t" WHERE "id" = 'a';)"), "2");
    }

    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unencrypted database starts with these 16 bytes; the explicit length keeps the closing
    // zero byte in the comparison.
    EXPECT_NE(file.read(16), QByteArray("SQLite format 3\0", 16));
    file.close();

    Db wrong(path);
    ASSERT_EQ(wrong.exec("PRAGMA key = 'wrong';"), SQLITE_OK);
    // Setting a key reads nothing from the file, so a wrong one shows only at the first query that
    // needs a page.
    EXPECT_NE(wrong.exec("SELECT count(*) FROM sqlite_master;"), SQLITE_OK);
}

} // namespace
