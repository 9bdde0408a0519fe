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
/// Triggers on the patients table keep it in step inside each write's own statement.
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

    private:
        SqlConnection *_connection = nullptr;
    };

    /// Makes the index when it is missing or out of step with the patients table (another
    /// number of keys than of patients), filling it from the table; does nothing otherwise.
    /// Gives whether the index is usable.
    static bool ensure(SqlConnection &connection);
    /// Drops the index and its triggers (tests and a rebuild).
    static void drop(SqlConnection &connection);

    /// Whether a trimmed search text can be served by the index: at least three characters,
    /// and no LIKE wildcard ("%" or "_"), whose meaning a substring index cannot give.
    [[nodiscard]] static bool serves(const QString &trimmed);
    /// The clinic's patients whose indexed columns hold the text, case folded: a superset of
    /// the rows the LIKE filter keeps. The clinic test is kept off its index, so that the
    /// planner starts from the few candidates instead of walking the clinic's rows in order.
    [[nodiscard]] static SqlExpression candidates(
        const PatientsTableTable &table, const QString &clinicId, const QString &trimmed);
};

} // namespace tovira
