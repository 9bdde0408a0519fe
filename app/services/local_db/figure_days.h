#pragma once

#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tovira {

class SqlConnection;

/// Per clinic and UTC day, how many rows of the counted tables fall on it (patients by their
/// creation, visits, prescriptions and appointments by their dates), kept by triggers in the
/// writes' own transactions. A count over a long range then reads a few thousand day rows and
/// the rows of the two part days at its bounds, where a walk of the (clinic, date) index reads
/// every row of the range: hundreds of MiB of the file at a clinic of a million patients.
class FigureDays
{
public:
    /// One counted date column of a table.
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

    /// The table, its day rows counted from the rows already in the file, and the triggers.
    [[nodiscard]] static QStringList schemaStatements();

    /// The clinic's rows with start <= date < end; a missing bound bounds nothing, and with
    /// neither every row of the clinic counts, whatever its date.
    [[nodiscard]] static qint64 count(SqlConnection &connection, const Figure &figure,
        const QString &clinicId, std::optional<DateTime> start = std::nullopt,
        std::optional<DateTime> end = std::nullopt);
};

} // namespace tovira
