#include "services/local_db/local_row_records.h"

#include "services/local_db/sql/record_mapping.h"

namespace tovira::local_rows {

DateTime storedTime(const DateTime &time)
{
    const qint64 us = time.microsecondsSinceEpoch();
    const qint64 seconds = us >= 0 ? us / 1'000'000 : -((-us + 999'999) / 1'000'000);
    return DateTime::fromSecondsSinceEpoch(seconds);
}

TOVIRA_RECORD_TABLES(TOVIRA_IMPLEMENT_RECORD_MAPPING)

} // namespace tovira::local_rows
