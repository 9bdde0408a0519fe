#include "services/sync/pulled_row.h"

namespace tovira::pulled_rows {

// The row is read by the record's own rules, so the first broken key is the one the record
// reports, and stored as the record would be; the watermark keeps the backend's full precision.
#define TOVIRA_IMPLEMENT_PULLED_ROW(Name, Record, ...)                                                       \
    PulledRow<Name##Table> read(const QCborMap &json, DateTime Record::Fields::*watermark)                   \
    {                                                                                                        \
        const Record record = Record::fromJson(json);                                                        \
        return PulledRow<Name##Table> { local_rows::toRow(record, QString()), record.fields().*watermark };  \
    }                                                                                                        \
    Name##Companion restated(const Name##Data &row)                                                          \
    {                                                                                                        \
        return local_rows::toRow(local_rows::toRecord(row), row.clinicId);                                   \
    }
TOVIRA_RECORD_TABLES(TOVIRA_IMPLEMENT_PULLED_ROW)
#undef TOVIRA_IMPLEMENT_PULLED_ROW

} // namespace tovira::pulled_rows
