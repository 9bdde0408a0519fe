#pragma once

#include "services/local_db/sql/sql_expression.h"
#include "services/local_db/tables/patients_table.h"

#include <QString>

namespace tovira {

class SqlConnection;

/// A trigram index over the four searched patient columns (full name, mobile, patient number,
/// CNIC) that hands the patient search its candidate rows; the search's own LIKE filter is
/// still applied to them, so the rows and their order are those of a plain scan.
///
/// The index is keyed by the patient id through a key table with an explicit integer key: the
/// encrypting export and a VACUUM may renumber the patients' implicit row ids, never these.
/// Each key also holds its patient's row id as a hint, taken only together with the patient id:
/// a search that meets a renumbered row makes the hints again. Triggers on the patients table
/// keep it in step inside each write's own statement.
class PatientSearchIndex
{
public:
    /// Defers the index's upkeep over a batch of patient writes inside one transaction (a first
    /// sync's merge): the per-row triggers give way to a note of the ids written, and `finish`
    /// makes those entries again in a few statements over the whole batch. Outside a
    /// transaction, or without the index, it does nothing and the triggers keep working.
    class BulkScope
    {
    public:
        explicit BulkScope(SqlConnection &connection);
        /// Finishes when `finish` was not called; a failure is logged (the transaction is then
        /// rolled back by its owner, or the next opening makes the index again).
        ~BulkScope();
        BulkScope(const BulkScope &) = delete;
        BulkScope &operator=(const BulkScope &) = delete;

        /// Brings the entries of the batch's patients up to date and puts the triggers back.
        void finish();
        /// The same for at most `count` of the batch's patients, then a bounded step of the
        /// index's merging; true once none is left of either (the triggers then back), so that a
        /// long batch can finish in slices.
        bool finishSome(qsizetype count);

    private:
        SqlConnection *_connection = nullptr;
    };

    /// Makes the index when a part of it is missing or it has an earlier layout, filling it from
    /// the patients table; does nothing otherwise, without reading the patients. Gives whether
    /// the index is usable.
    static bool ensure(SqlConnection &connection);
    /// Drops the index and its triggers (tests and a rebuild).
    static void drop(SqlConnection &connection);

    /// Whether a trimmed search text can be served by the index: at least three characters,
    /// and no LIKE wildcard ("%" or "_"), whose meaning a substring index cannot give.
    [[nodiscard]] static bool serves(const QString &trimmed);
    /// The patients whose indexed columns hold the trimmed text (a superset of the search's
    /// matches, which the search's own filter narrows): `id IN (...)` over the index's entries.
    [[nodiscard]] static SqlExpression candidates(
        const PatientsTableDescription &table, const QString &trimmed);
    /// One search text's statement, made once for every delivery of a live search.
    class Search
    {
    public:
        Search(const PatientsTableDescription &table, const QString &clinicId, const QString &trimmed,
            const SqlExpression &matches);

        /// The clinic's patients that `matches` (the search's LIKE filter) keeps, newest first,
        /// read through the index: the same rows in the same order as the plain scan of the
        /// (clinic, created) index, ties in the creation time by the later row first.
        [[nodiscard]] QList<PatientsTableData> run(SqlConnection &connection) const;

    private:
        PatientsTableDescription _table;
        QString _sql;
        QList<SqlValue> _arguments;
    };
};

} // namespace tovira
