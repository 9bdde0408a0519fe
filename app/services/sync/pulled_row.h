#pragma once

#include "core/utils/date_time.h"
#include "services/local_db/local_row_records.h"

#include <QCborMap>
#include <QString>

#include <optional>

namespace tovira {

/// A backend row as the pull merges it: the change-set to store, read straight from the JSON,
/// and the row's watermark time as the backend sent it.
template<class Table>
struct PulledRow
{
    typename Table::Companion row {};
    DateTime watermark {};
    /// The clinic the backend says the row is of; none when the answer left it out.
    std::optional<QString> clinicId {};

    [[nodiscard]] QString id() const { return row.id.value().value_or(QString()); }
};

namespace pulled_rows {

// read: every column bound to a record field, read by the key and rule of the record's JSON
// list and stored as the local table keeps it, with local_op "none"; the clinic id is the
// merge's to set. Throws JsonFormatError when the row does not fit.
//
// restated: a stored row as the pull would write the same values again, clinic id included,
// so an unchanged row compares equal and a conflict's local side reads as the remote one does.
#define TOVIRA_DECLARE_PULLED_ROW(Name, Record, COLUMNS, ...)                                                \
    [[nodiscard]] PulledRow<Name##Table> read(const QCborMap &json, DateTime Record::Fields::*watermark);    \
    [[nodiscard]] Name##Companion restated(const Name##Data &row);
TOVIRA_RECORD_TABLES(TOVIRA_DECLARE_PULLED_ROW)
#undef TOVIRA_DECLARE_PULLED_ROW

} // namespace pulled_rows

} // namespace tovira
