#include "services/local_db/patient_search_index.h"

#include "services/local_db/sql/local_db_logging.h"
#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_errors.h"

#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QString searchTable = u"patient_search"_s;
const QString keysTable = u"patient_search_keys"_s;
const QStringList triggers = { u"patient_search_after_insert"_s, u"patient_search_after_update"_s,
    u"patient_search_after_delete"_s };

// Removes the entry of one patient id, given as `old.id` or `new.id`.
QString removeEntry(const QString &id)
{
    return uR"(DELETE FROM "patient_search" WHERE rowid IN
               (SELECT "doc" FROM "patient_search_keys" WHERE "patient_id" = %1);
           DELETE FROM "patient_search_keys" WHERE "patient_id" = %1;)"_s.arg(id);
}

// The key row first; inside a trigger last_insert_rowid() is that row's key.
const QString addNewEntry = uR"(INSERT INTO "patient_search_keys" ("patient_id") VALUES (new."id");
    INSERT INTO "patient_search" (rowid, "full_name", "mobile", "patient_number", "cnic")
        VALUES (last_insert_rowid(), new."full_name", new."mobile", new."patient_number", new."cnic");)"_s;

const QString indexedColumns = uR"("full_name", "mobile", "patient_number", "cnic")"_s;

QString triggerStatements()
{
    // A stale entry of the same id is replaced rather than failing the patient's write.
    return u"CREATE TRIGGER \"patient_search_after_insert\" AFTER INSERT ON \"patients_table\" BEGIN "_s
        + removeEntry(u"new.\"id\""_s) + addNewEntry + u" END;"_s
        + u"CREATE TRIGGER \"patient_search_after_update\" AFTER UPDATE OF \"id\", "_s + indexedColumns
        + u" ON \"patients_table\" BEGIN "_s + removeEntry(u"old.\"id\""_s) + removeEntry(u"new.\"id\""_s)
        + addNewEntry + u" END;"_s
        + u"CREATE TRIGGER \"patient_search_after_delete\" AFTER DELETE ON \"patients_table\" BEGIN "_s
        + removeEntry(u"old.\"id\""_s) + u" END;"_s;
}

QString createStatements()
{
    return uR"(CREATE TABLE "patient_search_keys" ("doc" INTEGER PRIMARY KEY, "patient_id" TEXT NOT NULL UNIQUE);
        CREATE VIRTUAL TABLE "patient_search" USING fts5("full_name", "mobile", "patient_number", "cnic",
            content='', contentless_delete=1, tokenize='trigram');
        -- Pending terms are merged in memory up to 16 MB before a segment is written: a first sync
        -- writing thousands of patients in one transaction then makes few segments to merge.
        INSERT INTO "patient_search" ("patient_search", rank) VALUES ('hashsize', 16777216);
        INSERT INTO "patient_search_keys" ("patient_id") SELECT "id" FROM "patients_table";
        INSERT INTO "patient_search" (rowid, "full_name", "mobile", "patient_number", "cnic")
            SELECT k."doc", p."full_name", p."mobile", p."patient_number", p."cnic"
            FROM "patients_table" p JOIN "patient_search_keys" k ON k."patient_id" = p."id";
        )"_s
        + triggerStatements();
}

QString dropTriggerStatements(const QString &schema)
{
    QString sql;
    for (const QString &trigger : triggers)
        sql += u"DROP TRIGGER IF EXISTS "_s + schema + quoteIdentifier(trigger) + u';';
    return sql;
}

// Notes one id, given as `old.id` or `new.id`. Not "OR IGNORE": inside a trigger the outer
// statement's conflict policy replaces the trigger's own.
QString noteTouched(const QString &id)
{
    return uR"(INSERT INTO "patient_search_touched" SELECT %1
        WHERE NOT EXISTS (SELECT 1 FROM "patient_search_touched" WHERE "patient_id" = %1);)"_s.arg(id);
}

// During a batch the triggers only note the ids they touch, in a table of this connection.
QString deferringStatements()
{
    return uR"(CREATE TEMP TABLE "patient_search_touched" ("patient_id" TEXT PRIMARY KEY) WITHOUT ROWID;
        CREATE TEMP TRIGGER "patient_search_after_insert" AFTER INSERT ON main."patients_table" BEGIN )"_s
        + noteTouched(u"new.\"id\""_s)
        + u" END; CREATE TEMP TRIGGER \"patient_search_after_update\" AFTER UPDATE OF \"id\", "_s
        + indexedColumns + u" ON main.\"patients_table\" BEGIN "_s + noteTouched(u"old.\"id\""_s)
        + noteTouched(u"new.\"id\""_s)
        + u" END; CREATE TEMP TRIGGER \"patient_search_after_delete\" AFTER DELETE ON main.\"patients_table\" BEGIN "_s
        + noteTouched(u"old.\"id\""_s) + u" END;"_s;
}

// The touched ids' entries made again from their rows, in one statement per table.
const QString refreshTouched = uR"(DELETE FROM "patient_search" WHERE rowid IN (SELECT k."doc"
        FROM temp."patient_search_touched" t JOIN "patient_search_keys" k ON k."patient_id" = t."patient_id");
    DELETE FROM "patient_search_keys" WHERE "patient_id" IN (SELECT "patient_id" FROM temp."patient_search_touched");
    INSERT INTO "patient_search_keys" ("patient_id")
        SELECT p."id" FROM temp."patient_search_touched" t JOIN "patients_table" p ON p."id" = t."patient_id";
    INSERT INTO "patient_search" (rowid, "full_name", "mobile", "patient_number", "cnic")
        SELECT k."doc", p."full_name", p."mobile", p."patient_number", p."cnic"
        FROM temp."patient_search_touched" t JOIN "patients_table" p ON p."id" = t."patient_id"
        JOIN "patient_search_keys" k ON k."patient_id" = p."id";
    DROP TABLE temp."patient_search_touched";)"_s;

qint64 countOf(SqlConnection &connection, const QString &table)
{
    const auto rows = connection.select(u"SELECT COUNT(*) FROM "_s + quoteIdentifier(table) + u';');
    return rows.empty() ? 0 : readInteger(rows.front().at(0), u"count");
}

bool isComplete(SqlConnection &connection)
{
    QSet<QString> present;
    for (const SqlRow &row : connection.select(u"SELECT \"name\" FROM \"sqlite_master\";"_s))
        present.insert(readText(row.at(0), u"name"));
    if (!present.contains(searchTable) || !present.contains(keysTable))
        return false;
    for (const QString &trigger : triggers) {
        if (!present.contains(trigger))
            return false;
    }
    return countOf(connection, keysTable) == countOf(connection, u"patients_table"_s);
}

} // namespace

bool PatientSearchIndex::ensure(SqlConnection &connection)
{
    try {
        if (isComplete(connection))
            return true;
    } catch (const SqlError &error) {
        qCWarning(lcLocalDbSql) << "The patient search index could not be checked:" << error.message();
    }
    // The search works without it (a plain scan), so a failure leaves the file as it was.
    connection.beginTransaction();
    try {
        drop(connection);
        connection.execute(createStatements());
        connection.commitTransaction();
        return true;
    } catch (const SqlError &error) {
        connection.rollbackTransaction();
        qCWarning(lcLocalDbSql) << "The patient search index could not be made:" << error.message();
        return false;
    }
}

void PatientSearchIndex::drop(SqlConnection &connection)
{
    QString sql = dropTriggerStatements(QString());
    sql += u"DROP TABLE IF EXISTS "_s + quoteIdentifier(searchTable) + u';';
    sql += u"DROP TABLE IF EXISTS "_s + quoteIdentifier(keysTable) + u';';
    connection.execute(sql);
}

PatientSearchIndex::BulkScope::BulkScope(SqlConnection &connection)
{
    // Outside a transaction a failure could leave the index without its triggers.
    if (connection.transactionDepth() == 0)
        return;
    const auto rows = connection.select(
        u"SELECT COUNT(*) FROM \"sqlite_master\" WHERE \"type\" = 'trigger' AND \"name\" IN (?, ?, ?);"_s,
        { SqlValue(triggers.at(0)), SqlValue(triggers.at(1)), SqlValue(triggers.at(2)) });
    if (rows.empty() || readInteger(rows.front().at(0), u"count") != triggers.size())
        return;
    connection.execute(dropTriggerStatements(u"main."_s) + deferringStatements());
    _connection = &connection;
}

PatientSearchIndex::BulkScope::~BulkScope()
{
    if (!_connection)
        return;
    try {
        finish();
    } catch (const SqlError &error) {
        // Left without its triggers, the index is made again by the next opening.
        qCWarning(lcLocalDbSql) << "The patient search index could not be brought up to date:"
                                << error.message();
    }
}

void PatientSearchIndex::BulkScope::finish()
{
    if (!_connection)
        return;
    SqlConnection &connection = *_connection;
    _connection = nullptr;
    connection.execute(dropTriggerStatements(u"temp."_s) + refreshTouched + triggerStatements());
}

bool PatientSearchIndex::serves(const QString &trimmed)
{
    // Trigrams count characters, not UTF-16 units.
    return trimmed.toUcs4().size() >= 3 && !trimmed.contains(u'%') && !trimmed.contains(u'_');
}

SqlExpression PatientSearchIndex::candidates(
    const PatientsTableTable &table, const QString &clinicId, const QString &trimmed)
{
    // One FTS string: every character literal, a double quote written twice.
    QString phrase = trimmed;
    phrase.replace(u'"', u"\"\""_s);
    // The candidates come as the patients' own row ids (from the id index, without reading a
    // row), so the rows are fetched in the table's order. The unary plus keeps the (clinic,
    // created) index out of the plan: walking it costs the clinic's every row for a rare text.
    return SqlExpression(u"+"_s + table.clinicId().qualifiedName() + u" = ? AND "_s
            + quoteIdentifier(table.aliasedName())
            + uR"(."rowid" IN (SELECT p."rowid" FROM "patient_search" s JOIN "patient_search_keys" k ON k."doc" = s.rowid JOIN "patients_table" p ON p."id" = k."patient_id" WHERE "patient_search" MATCH ?))"_s,
        { SqlValue(clinicId), SqlValue(u'"' + phrase + u'"') });
}

} // namespace tovira
