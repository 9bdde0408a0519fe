/*
 * Checks both directions of JSON handling. JsonObjectBuilder collects keys in insertion order and
 * writes compact UTF-8, and JsonReader parses text into QCborValue, which can hold integers and
 * reals as different types. Malformed text has to end in JsonParseError, not in a partial value.
 */
#include "core/utils/json_reader.h"
#include "core/utils/json_writer.h"

#include "models/qt_print.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using tovira::JsonObjectBuilder;
using tovira::JsonParseError;
using tovira::JsonReader;

namespace {

TEST(JsonObjectBuilder, WritesCompactJsonInInsertionOrder)
{
    JsonObjectBuilder nested;
    // "z" goes in before "a" so that output sorted by key would fail.
    nested.add(u"z"_s, 1).add(u"a"_s, 2);
    JsonObjectBuilder body;
    body.add(u"id"_s, u"p-1"_s)
        .add(u"full_name"_s, u"Ali \"Khan\"\n\u00e9"_s)
        .add(u"age"_s, qint64(42))
        .add(u"total"_s, 12.5)
        .add(u"whole_real"_s, 1500.0)
        .add(u"is_active"_s, false)
        .add(u"cnic"_s, nullptr)
        .add(u"nested"_s, nested)
        .add(u"age"_s, 43); // replaces in place

    // "age" keeps its third place although its value was replaced last. 1500.0 is written without
    // a fraction, and the accented letter goes out as its two UTF-8 bytes, not as an escape.
    EXPECT_EQ(body.toJson(),
        QByteArray(R"({"id":"p-1","full_name":"Ali \"Khan\"\n)") + QByteArray("\xc3\xa9")
            + R"(","age":43,"total":12.5,"whole_real":1500,"is_active":false,"cnic":null,)"
            + R"("nested":{"z":1,"a":2}})");
    EXPECT_EQ(body.keys(),
        (QStringList { u"id"_s, u"full_name"_s, u"age"_s, u"total"_s, u"whole_real"_s, u"is_active"_s,
            u"cnic"_s, u"nested"_s }));
    EXPECT_TRUE(body.value(u"cnic"_s).isNull());
    // Undefined means the key was never added, null that it was added with no value.
    EXPECT_TRUE(body.value(u"missing"_s).isUndefined());
    EXPECT_EQ(JsonObjectBuilder().toJson(), QByteArray("{}"));
}

TEST(JsonReader, KeepsIntegersApartFromRealsAndKeysInOrder)
{
    // The spelling of a number decides its type: 12 is an integer, while 12.0 and 1e2 are reals
    // despite being whole. The twenty-digit value exceeds 64 bits and falls back to a real.
    const QCborValue value = JsonReader::parse(
        R"( {"b":12,"a":12.0,"e":1e2,"neg":-7,"big":99999999999999999999,"s":"x\u00e9\ud83d\ude00\/",)"
        R"("t":true,"n":null,"list":[1,{"k":[]}]} )");
    ASSERT_TRUE(value.isMap());
    const QCborMap map = value.toMap();
    EXPECT_TRUE(map.value(u"b"_s).isInteger());
    EXPECT_EQ(map.value(u"b"_s).toInteger(), 12);
    EXPECT_TRUE(map.value(u"a"_s).isDouble());
    EXPECT_TRUE(map.value(u"e"_s).isDouble());
    EXPECT_EQ(map.value(u"neg"_s).toInteger(), -7);
    EXPECT_TRUE(map.value(u"big"_s).isDouble());
    EXPECT_EQ(map.value(u"s"_s).toString(), u"x\u00e9\U0001F600/"_s);
    EXPECT_TRUE(map.value(u"t"_s).toBool());
    EXPECT_TRUE(map.value(u"n"_s).isNull());
    EXPECT_TRUE(map.value(u"absent"_s).isUndefined());
    EXPECT_EQ(map.value(u"list"_s).toArray().size(), 2);
    EXPECT_EQ(map.keys().first().toString(), u"b"_s);
    EXPECT_TRUE(JsonReader::parse(" { } ").toMap().isEmpty());
    EXPECT_EQ(JsonReader::parse("[ [ ] , { } ]").toArray().size(), 2);
}

TEST(JsonReader, RefusesMalformedText)
{
    // The brackets balance, so nesting depth is the only reason to refuse this text.
    const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
    for (const QByteArray &text : { QByteArray(""), QByteArray("{"), QByteArray("{\"a\":}"),
             QByteArray("{\"a\" 1}"), QByteArray("[1,]"), QByteArray("01"), QByteArray("1."), QByteArray("-"),
             QByteArray("1e"), QByteArray("nul"), QByteArray("\"tab\there\""), QByteArray("\"\\x\""),
             QByteArray("\"\\u12\""), QByteArray("\"open"), QByteArray("{} {}"), QByteArray("\"\xff\""),
             QByteArray("{'a':1}"), QByteArray("[1 2]"), QByteArray("{\"a\":1 \"b\":2}"), QByteArray("[1,2"),
             QByteArray("{\"a\":1,}"), deep }) {
        SCOPED_TRACE(text.left(40).toStdString());
        EXPECT_THROW((void)JsonReader::parse(text), JsonParseError);
    }
}

} // namespace
