#pragma once

#include "core/utils/date_time.h"

#include <QString>

#include <optional>

namespace tovira {

class SqlConnection;

/// Per clinic and UTC day, how many rows of the counted tables fall on it (patients by their
/// creation, visits, prescriptions and appointments by their dates), kept by triggers in the
/// writes' own transactions. A count over a long range then reads a few thousand day rows and
/// the two days its bounds cut, where a walk of the (clinic, date) index reads every row of
/// the range: seconds at a clinic of a million patients.
class FigureDays
{
public:
    /// One counted column of a table.
    struct Figure
    {
        const char *name;
        const char *table;
        const char *date;
    };
    static const Figure patients;
    static const Figure visits;
    static const Figure prescriptions;
    static const Figure appointments;

    /// Creates the table and its triggers where missing, filling it from the rows already
    /// there in the same transaction.
    static void ensure(SqlConnection &connection);

    /// The clinic's rows with start <= date < end; without bounds, every row of the clinic
    /// (those without a date too).
    [[nodiscard]] static qint64 count(SqlConnection &connection, const Figure &figure, const QString &clinicId,
        std::optional<DateTime> start = std::nullopt, std::optional<DateTime> end = std::nullopt);
};

} // namespace tovira
