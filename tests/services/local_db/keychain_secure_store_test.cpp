/*
 * Takes one keyring entry through its whole life: absent, written, overwritten, read back and
 * removed.
 */
#include "services/local_db/platform/keychain_secure_store.h"

#include "database_file_support.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Runs against a real keyring: ctest starts it under a private session bus.
TEST(KeychainSecureStore, WritesReadsAndDeletesAnEntry)
{
    KeychainSecureStore store(u"tovira-test"_s);
    // A new UUID for each run keeps an entry left by an aborted run from being found by the first
    // read.
    const QString key = u"tovira.test_entry."_s + QUuid::createUuid().toString(QUuid::WithoutBraces);

    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    test::await(store.write(key, u"first value"_s));
    test::await(store.write(key, u"second value with ünïcode"_s));
    EXPECT_EQ(test::await(store.read(key)), std::optional<QString>(u"second value with ünïcode"_s));

    test::await(store.remove(key));
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    // Removing an entry that is already gone is no error.
    EXPECT_NO_THROW(test::await(store.remove(key)));
}

} // namespace
} // namespace tovira
