#include "services/local_db/patient_search_index.h"

#include "services/local_db/sql/local_db_logging.h"
#include "services/local_db/sql/sql_connection.h"
#include "services/local_db/sql/sql_errors.h"

#include <QSet>

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

const QString searchTable = u"patient_search"_s;
const QString keysTable = u"patient_search_keys"_s;
const QString stateTable = u"patient_search_state"_s;
// The layout of the index and its triggers; an index of another layout is made again.
constexpr qint64 layout = 3;
const QStringList triggers = { u"patient_search_after_insert"_s, u"patient_search_after_update"_s,
    u"patient_search_after_delete"_s };

// Removes the entry of one patient id, given as `old.id` or `new.id`.
QString removeEntry(const QString &id)
{
    return uR"(DELETE FROM "patient_search" WHERE rowid IN
               (SELECT "doc" FROM "patient_search_keys" WHERE "patient_id" = %1);
           DELETE FROM "patient_search_keys" WHERE "patient_id" = %1;)"_s.arg(id);
}

// The key row first; inside a trigger last_insert_rowid() is that row's key. The patient's row id
// goes with it as a hint that saves the look-up by id.
const QString addNewEntry
    = uR"(INSERT INTO "patient_search_keys" ("patient_id", "row_hint") VALUES (new."id", new.rowid);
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
    return uR"(CREATE TABLE "patient_search_keys" ("doc" INTEGER PRIMARY KEY, "patient_id" TEXT NOT NULL UNIQUE,
            "row_hint" INTEGER);
        CREATE TABLE "patient_search_state" ("layout" INTEGER NOT NULL);
        INSERT INTO "patient_search_state" ("layout") VALUES (%1);
        CREATE VIRTUAL TABLE "patient_search" USING fts5("full_name", "mobile", "patient_number", "cnic",
            content='', contentless_delete=1, tokenize='trigram');
        -- Pending terms are merged in memory up to 16 MB before a segment is written: a first sync
        -- writing thousands of patients in one transaction then makes few segments to merge.
        INSERT INTO "patient_search" ("patient_search", rank) VALUES ('hashsize', 16777216);
        INSERT INTO "patient_search_keys" ("patient_id", "row_hint") SELECT "id", rowid FROM "patients_table";
        INSERT INTO "patient_search" (rowid, "full_name", "mobile", "patient_number", "cnic")
            SELECT k."doc", p."full_name", p."mobile", p."patient_number", p."cnic"
            FROM "patients_table" p JOIN "patient_search_keys" k ON k."patient_id" = p."id";
        )"_s.arg(layout)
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
        CREATE TEMP TABLE "patient_search_slice" ("patient_id" TEXT PRIMARY KEY) WITHOUT ROWID;
        CREATE TEMP TABLE "patient_search_filled" ("patient_id" TEXT PRIMARY KEY) WITHOUT ROWID;
        CREATE TEMP TRIGGER "patient_search_after_insert" AFTER INSERT ON main."patients_table" BEGIN )"_s
        + noteTouched(u"new.\"id\""_s)
        + u" END; CREATE TEMP TRIGGER \"patient_search_after_update\" AFTER UPDATE OF \"id\", "_s
        + indexedColumns + u" ON main.\"patients_table\" BEGIN "_s + noteTouched(u"old.\"id\""_s)
        + noteTouched(u"new.\"id\""_s)
        + u" END; CREATE TEMP TRIGGER \"patient_search_after_delete\" AFTER DELETE ON main.\"patients_table\" BEGIN "_s
        + noteTouched(u"old.\"id\""_s) + u" END;"_s;
}

// The entries of the ids in the temporary table removed, then made again from their rows, in
// one statement per table. Each statement goes from the ids to their keys and rows, in that order
// (the cross joins fix it): with no statistics the planner walked every key or every patient and
// looked each up among the ids, 40-180 ms for 100 ids at 100,000 patients.
QString removeEntriesOf(const QString &ids)
{
    return uR"(DELETE FROM "patient_search" WHERE rowid IN (SELECT k."doc"
        FROM temp."%1" t CROSS JOIN "patient_search_keys" k ON k."patient_id" = t."patient_id");
    DELETE FROM "patient_search_keys" WHERE "patient_id" IN (SELECT "patient_id" FROM temp."%1");)"_s.arg(
        ids);
}

QString addEntriesOf(const QString &ids)
{
    return uR"(INSERT INTO "patient_search_keys" ("patient_id", "row_hint")
        SELECT p."id", p.rowid FROM temp."%1" t CROSS JOIN "patients_table" p ON p."id" = t."patient_id";
    INSERT INTO "patient_search" (rowid, "full_name", "mobile", "patient_number", "cnic")
        SELECT k."doc", p."full_name", p."mobile", p."patient_number", p."cnic"
        FROM temp."%1" t CROSS JOIN "patients_table" p ON p."id" = t."patient_id"
        CROSS JOIN "patient_search_keys" k ON k."patient_id" = p."id";)"_s.arg(ids);
}

// Every touched id's entry, and the touched table dropped.
const QString refreshTouched = removeEntriesOf(u"patient_search_touched"_s)
    + addEntriesOf(u"patient_search_touched"_s) + uR"(DROP TABLE temp."patient_search_touched";)"_s;

// In slices of at most %1 ids, so that a long batch finishes with the interface running between
// them: first every touched id's entry removed (each slice's ids then wait in the filled table),
// then the entries made again. Removing while new entries wait in the index's memory would
// write them out at every slice.
QString takeSlice(const QString &from)
{
    return uR"(DELETE FROM temp."patient_search_slice";
    INSERT INTO temp."patient_search_slice" SELECT "patient_id" FROM temp."%1" LIMIT %2;
    DELETE FROM temp."%1" WHERE "patient_id" IN (SELECT "patient_id" FROM temp."patient_search_slice");)"_s
        .arg(from, u"%1"_s);
}
const QString removeSlice = takeSlice(u"patient_search_touched"_s)
    + removeEntriesOf(u"patient_search_slice"_s)
    + uR"(INSERT INTO temp."patient_search_filled" SELECT "patient_id" FROM temp."patient_search_slice";)"_s;
const QString addSlice = takeSlice(u"patient_search_filled"_s) + addEntriesOf(u"patient_search_slice"_s);

// The index merges its segments itself, a step whenever a write's entries go to disk: at the
// commit, and before each removal that comes out of rowid order (every one of a slice, the ids
// being in patient id order). At 100,000 patients one such step took 350-630 ms inside a single
// statement. During a batch it does none; a sliced batch then merges in steps of a bounded size
// of its own, which write the pending entries out first, and the commit finds nothing to do.
const QString pauseMerging = uR"(INSERT INTO "patient_search" ("patient_search", rank) VALUES ('automerge', 0);)"_s;
// The engine's default, which the index is made with.
const QString resumeMerging = uR"(INSERT INTO "patient_search" ("patient_search", rank) VALUES ('automerge', 4);)"_s;
// Leaf pages a merge step writes at most: a few milliseconds at 100,000 patients.
constexpr int mergePagesPerStep = 64;

// After the encrypting export or a VACUUM has renumbered the patients' row ids: every hint made
// again from the patient id. A key whose patient is gone cannot be left by the triggers, but it
// would look stale at every search, so it goes with its entry.
const QString repairHints = uR"(UPDATE "patient_search_keys" SET "row_hint" =
        (SELECT p.rowid FROM "patients_table" p WHERE p."id" = "patient_search_keys"."patient_id");
    DELETE FROM "patient_search" WHERE rowid IN (SELECT "doc" FROM "patient_search_keys" WHERE "row_hint" IS NULL);
    DELETE FROM "patient_search_keys" WHERE "row_hint" IS NULL;)"_s;

// Reads no patient: the triggers keep the index in step inside every write's own statement, and
// its keys are explicit, so a VACUUM or the encrypting export cannot renumber them. What can
// leave it behind is a part missing (a batch that never put its triggers back, a file from a
// release without the index) or an index of an earlier layout.
bool isComplete(SqlConnection &connection)
{
    QSet<QString> present;
    for (const SqlRow &row :
        connection.select(
            u"SELECT \"name\" FROM \"sqlite_master\" WHERE \"name\" LIKE 'patient\\_search%' ESCAPE '\\';"_s))
        present.insert(readText(row.at(0), u"name"));
    for (const QString &part : triggers + QStringList { searchTable, keysTable, stateTable }) {
        if (!present.contains(part))
            return false;
    }
    const auto rows = connection.select(u"SELECT \"layout\" FROM \"patient_search_state\";"_s);
    return rows.size() == 1 && readInteger(rows.front().at(0), u"layout") == layout;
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
    sql += u"DROP TABLE IF EXISTS "_s + quoteIdentifier(stateTable) + u';';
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
    connection.execute(dropTriggerStatements(u"main."_s) + deferringStatements() + pauseMerging);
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
    // Ids whose entries a slice removed and none has made again yet go with the touched ones.
    const QString unfilled = uR"(INSERT INTO temp."patient_search_touched" SELECT "patient_id"
            FROM temp."patient_search_filled" WHERE "patient_id" NOT IN (SELECT "patient_id" FROM temp."patient_search_touched");
        DROP TABLE temp."patient_search_filled"; DROP TABLE temp."patient_search_slice";)"_s;
    connection.execute(unfilled + dropTriggerStatements(u"temp."_s) + refreshTouched + triggerStatements()
        + resumeMerging);
}

bool PatientSearchIndex::BulkScope::finishSome(qsizetype count)
{
    if (!_connection)
        return true;
    SqlConnection &connection = *_connection;
    const auto isEmpty = [&connection](const QString &table) {
        return connection.select(u"SELECT 1 FROM temp."_s + quoteIdentifier(table) + u" LIMIT 1;"_s).empty();
    };
    if (!isEmpty(u"patient_search_touched"_s)) {
        connection.execute(removeSlice.arg(count));
        return false;
    }
    if (!isEmpty(u"patient_search_filled"_s)) {
        connection.execute(addSlice.arg(count));
        return false;
    }
    // A step that merged nothing changes no more than its own command's row.
    const auto totalChanges = [&connection] {
        return readInteger(connection.select(u"SELECT total_changes();"_s).front().at(0), u"changes");
    };
    const qint64 before = totalChanges();
    connection.execute(
        uR"(INSERT INTO "patient_search" ("patient_search", rank) VALUES ('merge', %1);)"_s.arg(mergePagesPerStep));
    if (totalChanges() - before >= 2)
        return false;
    _connection = nullptr;
    connection.execute(dropTriggerStatements(u"temp."_s)
        + uR"(DROP TABLE temp."patient_search_touched"; DROP TABLE temp."patient_search_filled";
            DROP TABLE temp."patient_search_slice";)"_s
        + triggerStatements() + resumeMerging);
    return true;
}

bool PatientSearchIndex::serves(const QString &trimmed)
{
    // Trigrams count characters, not UTF-16 units.
    return trimmed.toUcs4().size() >= 3 && !trimmed.contains(u'%') && !trimmed.contains(u'_');
}

SqlExpression PatientSearchIndex::candidates(const PatientsTableDescription &table, const QString &trimmed)
{
    QString phrase = trimmed;
    phrase.replace(u'"', u"\"\""_s);
    return SqlExpression(table.id().qualifiedName()
            + uR"( IN (SELECT k."patient_id" FROM "patient_search" CROSS JOIN "patient_search_keys" k ON k."doc" = "patient_search".rowid WHERE "patient_search" MATCH ?))"_s,
        { SqlValue(u'"' + phrase + u'"') });
}

PatientSearchIndex::Search::Search(const PatientsTableDescription &table, const QString &clinicId,
    const QString &trimmed, const SqlExpression &matches)
    : _table(table)
{
    // One FTS string: every character literal, a double quote written twice.
    QString phrase = trimmed;
    phrase.replace(u'"', u"\"\""_s);
    const SqlValue match(u'"' + phrase + u'"');
    // From each matching entry to its key, and by the key's row hint to the patient, in that
    // order (the cross join fixes it; the unary plus keeps the clinic's index out): no list of
    // candidates is built, and no other patient is read. A hint is only taken with the patient
    // id it was made for, so a renumbered row can drop out but never stand in for another: such
    // a row comes back with no patient, and the hints are then made again.
    const QString rowid = quoteIdentifier(table.aliasedName()) + u".\"rowid\""_s;
    const SqlExpression filter = SqlExpression(u"\"patient_search\" MATCH ?"_s, { match })
        && (SqlExpression(rowid + u" IS NULL"_s, {})
            || (SqlExpression(u'+' + table.clinicId().qualifiedName() + u" = ?"_s, { SqlValue(clinicId) })
                && matches));
    _sql
        = uR"(SELECT %1, %2 FROM "patient_search" CROSS JOIN "patient_search_keys" k ON k."doc" = "patient_search".rowid LEFT JOIN %3 ON %2 = k."row_hint" AND %4 = k."patient_id" WHERE %5;)"_s
              .arg(table.selectList(), rowid, table.fromClause(), table.id().qualifiedName(), filter.sql());
    _arguments = filter.arguments();
}

QList<PatientsTableData> PatientSearchIndex::Search::run(SqlConnection &connection) const
{
    // The order is made here rather than by the statement: sorting the keys is much cheaper than
    // the engine sorting every whole matching row. Ties in the creation time go as the plain
    // scan's walk of the (clinic, created) index gives them, the later row first.
    struct Key
    {
        qint64 createdAt;
        qint64 rowid;
        qsizetype index;
    };
    QList<PatientsTableData> rows;
    std::vector<Key> keys;
    const int width = int(_table.columns().size());
    const auto read = [&] {
        rows.clear();
        keys.clear();
        bool stale = false;
        connection.forEachRow(_sql, _arguments, [&](const SqlValue *values, int) {
            if (isNull(values[width])) {
                stale = true;
                return;
            }
            rows.append(_table.fromValues(values));
            keys.push_back({ rows.constLast().createdAt.microsecondsSinceEpoch(),
                std::get<qint64>(values[width]), rows.size() - 1 });
        });
        return stale;
    };
    if (read()) {
        // The reading connection answers 1: the repair is a write.
        const auto queryOnly = connection.select(u"PRAGMA query_only;"_s);
        const qint64 *refuses = queryOnly.empty() ? nullptr : std::get_if<qint64>(&queryOnly.front().at(0));
        if (refuses && *refuses != 0)
            throw WritingConnectionNeeded(u"The patient search index needs its hints made again."_s);
        connection.execute(repairHints);
        if (read())
            qCWarning(lcLocalDbSql) << "The patient search index holds entries of no patient";
    }
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.rowid > b.rowid;
    });
    // The rows put in that order where they are, one cycle of the permutation at a time.
    for (qsizetype start = 0; start < rows.size(); ++start) {
        if (keys[size_t(start)].index == start || keys[size_t(start)].index < 0)
            continue;
        PatientsTableData first = std::move(rows[start]);
        qsizetype at = start;
        while (keys[size_t(at)].index != start) {
            const qsizetype from = keys[size_t(at)].index;
            rows[at] = std::move(rows[from]);
            keys[size_t(at)].index = -1;
            at = from;
        }
        rows[at] = std::move(first);
        keys[size_t(at)].index = -1;
    }
    return rows;
}

} // namespace tovira
