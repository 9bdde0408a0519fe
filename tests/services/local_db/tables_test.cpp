#include "services/local_db/local_row_records.h"
#include "sql_test_database.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// The backend's tables as its migrations leave them: each column's name and type, in order of
// creation. Enough of the SQL is read for the migrations as written: `create table public.x (`
// with one column or constraint a line, and `alter table public.x add column`.
using BackendTables = QMap<QString, QMap<QString, QString>>;

BackendTables backendTables()
{
    BackendTables tables;
    QDir folder(QStringLiteral(TOVIRA_SOURCE_DIR "/backend/schema/migrations"));
    const QStringList files = folder.entryList({ u"*.sql"_s }, QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty()) << folder.path().toStdString();
    static const QRegularExpression created(uR"(^create table public\.(\w+) \($)"_s);
    static const QRegularExpression added(
        uR"(^alter table public\.(\w+) add column (?:if not exists )?(\w+) (\w+))"_s);
    static const QRegularExpression dropped(
        uR"(^alter table public\.(\w+) drop column (?:if exists )?(\w+))"_s);
    static const QRegularExpression constraint(uR"(^(unique|foreign|constraint|primary key|check)\b)"_s);
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QString creating;
        for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            line = line.trimmed();
            if (line.endsWith(u','))
                line.chop(1);
            if (!creating.isEmpty()) {
                if (line.startsWith(u')'))
                    creating.clear();
                else if (!line.isEmpty() && !line.startsWith(u"--"_s) && !constraint.match(line).hasMatch())
                    tables[creating].insert(
                        line.section(u' ', 0, 0), line.section(u' ', 1, 1).section(u'(', 0, 0));
            } else if (const auto table = created.match(line); table.hasMatch()) {
                creating = table.captured(1);
            } else if (const auto column = added.match(line); column.hasMatch()) {
                tables[column.captured(1)].insert(column.captured(2), column.captured(3));
            } else if (const auto gone = dropped.match(line); gone.hasMatch()) {
                tables[gone.captured(1)].remove(gone.captured(2));
            }
        }
    }
    return tables;
}

// One column of a local record table as its declaration gives it.
struct DeclaredColumn
{
    QString sqlName;
    ColumnKind kind;
    QString binding; // Field, As(name) or Local
    QString rule; // how a push sends it; empty for a local column
    QString renamedKey; // for As(name): the record's JSON key of the field `name`
};

// One record table: its columns, and the keys of the record's JSON list.
struct DeclaredTable
{
    QString backendName;
    QList<DeclaredColumn> columns;
    QStringList jsonKeys;
};

template<class... Entries>
QStringList jsonKeysOf(const std::tuple<Entries...> &list)
{
    return std::apply([](const auto &...entry) { return QStringList { entry.key.toString()... }; }, list);
}

// The key of the entry of `member`; empty when the list has none.
template<class Member, class... Entries>
QString jsonKeyOf(const std::tuple<Entries...> &list, Member member)
{
    QString key;
    std::apply(
        [&](const auto &...entry) {
            const auto match = [&](const auto &e) {
                if constexpr (std::is_same_v<decltype(e.field), Member>) {
                    if (e.field == member)
                        key = e.key.toString();
                }
            };
            (match(entry), ...);
        },
        list);
    return key;
}

#define RENAMED_KEY_Field QString()
#define RENAMED_KEY_Local QString()
#define RENAMED_KEY_As(field) jsonKeyOf(R::jsonFields, &R::Fields::field)
#define DECLARED_COLUMN(field, Kind, N, D, Binding, ...)                                                     \
    DeclaredColumn { snakeCaseOf(u"" #field), ColumnKind::Kind, QStringLiteral(#Binding),                    \
        QStringLiteral("" #__VA_ARGS__), RENAMED_KEY_##Binding },
#define DECLARED_TABLE(Name, Record, COLUMNS, ...)                                                           \
    [] {                                                                                                     \
        using R = Record;                                                                                    \
        return DeclaredTable { Name##Table().actualTableName().chopped(6), { COLUMNS(DECLARED_COLUMN) },     \
            jsonKeysOf(R::jsonFields) };                                                                     \
    }(),
const QList<DeclaredTable> recordTables = { TOVIRA_RECORD_TABLES(DECLARED_TABLE) };
#undef DECLARED_TABLE
#undef DECLARED_COLUMN
#undef RENAMED_KEY_As
#undef RENAMED_KEY_Local
#undef RENAMED_KEY_Field

// The backend key a column's record field travels under: the record's JSON key of that field.
QString backendKeyOf(const DeclaredColumn &column)
{
    return column.binding.startsWith(u"As("_s) ? column.renamedKey : column.sqlName;
}

// The backend types a local kind is sent as and read from. A time sent as wall-clock text needs a
// column without a zone, one sent in UTC a column with one, and a date alone a date column.
bool kindsAgree(const DeclaredColumn &column, const QString &backendType)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return backendType == u"text"_s || backendType == u"uuid"_s;
    case ColumnKind::Integer:
        return backendType == u"integer"_s || backendType == u"bigint"_s;
    case ColumnKind::Real:
        return backendType == u"numeric"_s;
    case ColumnKind::Boolean:
        return backendType == u"boolean"_s;
    case ColumnKind::DateTime:
        if (column.rule == u"isoTime"_s)
            return backendType == u"timestamp"_s;
        if (column.rule == u"utcTime"_s)
            return backendType == u"timestamptz"_s;
        if (column.rule == u"dateOrNull"_s)
            return backendType == u"date"_s;
        return backendType == u"timestamptz"_s || backendType == u"timestamp"_s || backendType == u"date"_s;
    }
    return false;
}

// Every column a record table carries to and from the backend is a backend column of an agreeing
// type, and every backend column is one the table carries or keeps (the clinic, the author), so
// that a column added on one side alone fails here rather than at the first push.
TEST(Tables, RecordTablesMatchTheBackendMigrations)
{
    const BackendTables backend = backendTables();
    ASSERT_EQ(recordTables.size(), 12);
    for (const DeclaredTable &table : recordTables) {
        SCOPED_TRACE(table.backendName.toStdString());
        ASSERT_TRUE(backend.contains(table.backendName));
        const QMap<QString, QString> &remote = backend[table.backendName];
        QSet<QString> local;
        for (const DeclaredColumn &column : table.columns) {
            const QString key = backendKeyOf(column);
            local.insert(key);
            if (column.binding == u"Local"_s && !remote.contains(key))
                continue; // kept on this device only
            ASSERT_TRUE(remote.contains(key)) << key.toStdString() << " is not a backend column";
            EXPECT_TRUE(kindsAgree(column, remote[key]))
                << key.toStdString() << ": local " << int(column.kind) << " " << column.rule.toStdString()
                << ", backend " << remote[key].toStdString();
        }
        for (const QString &key : table.jsonKeys)
            EXPECT_TRUE(remote.contains(key)) << "the pull reads " << key.toStdString();
        for (const QString &key : remote.keys()) {
            // An appointment's author is sent as the signed-in user and never kept on this device.
            if (table.backendName == u"appointments"_s && key == u"created_by"_s)
                continue;
            EXPECT_TRUE(local.contains(key)) << key.toStdString() << " has no local column";
        }
    }
}

// The local tables are made in this order, every one under its name and key.
TEST(Tables, CreatedInOrderUnderTheirNamesAndKeys)
{
    const QList<std::pair<QString, QStringList>> expected = {
        { u"patients_table"_s, { u"id"_s } },
        { u"visits_table"_s, { u"id"_s } },
        { u"medicines_table"_s, { u"id"_s } },
        { u"prescriptions_table"_s, { u"id"_s } },
        { u"prescription_items_table"_s, { u"id"_s } },
        { u"appointments_table"_s, { u"id"_s } },
        { u"invoices_table"_s, { u"id"_s } },
        { u"invoice_items_table"_s, { u"id"_s } },
        { u"lab_reports_table"_s, { u"id"_s } },
        { u"sync_meta_table"_s, { u"entity_table"_s } },
        { u"sync_conflicts_table"_s, { u"id"_s } },
        { u"profiles_cache_table"_s, { u"id"_s } },
        { u"clinics_cache_table"_s, { u"id"_s } },
        { u"doctors_table"_s, { u"id"_s } },
        { u"expenses_table"_s, { u"id"_s } },
        { u"medicine_dispenses_table"_s, { u"id"_s } },
        { u"sent_pushes_table"_s, { u"entity_table"_s, u"entity_id"_s, u"sent_content"_s } },
    };
    test::SqlTestDatabase db;
    const auto tables = db.allSchemaEntities();
    ASSERT_EQ(tables.size(), size_t(expected.size()));
    for (size_t i = 0; i < tables.size(); ++i) {
        const auto &[name, primaryKey] = expected.at(qsizetype(i));
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(tables[i]->actualTableName(), name);
        QStringList key;
        for (const ColumnDescription &column : tables[i]->primaryKey())
            key.append(column.name());
        EXPECT_EQ(key, primaryKey);
        EXPECT_TRUE(tables[i]->createTableStatement().endsWith(
            u", PRIMARY KEY (\""_s + primaryKey.join(u"\", \""_s) + u"\"));"_s));
    }
}

TEST(Tables, CheckConstraintRefusesOtherThanZeroOrOne)
{
    test::SqlTestDatabase db;
    EXPECT_THROW(
        db.connection().run(
            uR"(INSERT INTO "doctors_table" ("id", "clinic_id", "full_name", "is_active", "created_at",
                         "updated_at") VALUES ('d', 'c', 'n', 2, 0, 0))"_s),
        SqlError);
    EXPECT_NO_THROW(db.connection().run(
        uR"(INSERT INTO "doctors_table" ("id", "clinic_id", "full_name", "is_active", "created_at",
            "updated_at") VALUES ('d', 'c', 'n', 0, 0, 0))"_s));
}

TEST(Tables, AddColumnStatementUsesTheColumnDefinition)
{
    test::SqlTestDatabase db;
    EXPECT_EQ(db.medicinesTable().addColumnStatement(u"stock_quantity"),
        uR"(ALTER TABLE "medicines_table" ADD COLUMN "stock_quantity" INTEGER NOT NULL DEFAULT 0;)"_s);
    EXPECT_EQ(db.visitsTable().addColumnStatement(u"visit_type"),
        uR"(ALTER TABLE "visits_table" ADD COLUMN "visit_type" TEXT NULL;)"_s);
}

} // namespace
} // namespace tovira
