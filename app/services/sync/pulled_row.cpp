#include "services/sync/pulled_row.h"

#include "models/json_fields.h"
#include "services/local_db/sql/record_mapping.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira::pulled_rows {

namespace {

// The JSON goes into the record's plain fields first: the same rules, in the same order, as the
// record's own reading, so the first broken key is the one reported and the stored values match.
template<class Fields>
Fields readFields(const QCborMap &json, void (*readList)(const JsonRow &, Fields &))
{
    const JsonRow r(json);
    Fields f;
    readList(r, f);
    return f;
}

} // namespace

// clang-format off
#define TOVIRA_IMPLEMENT_PULLED_ROW(Name, Record, COLUMNS, JSON)                                             \
    PulledRow<Name##Table> read(const QCborMap &json, DateTime Record::Fields::*watermark)                          \
    {                                                                                                        \
        const Record::Fields fields = Record::readFields(json);                                              \
        const Record::Fields &r = fields;                                                                    \
        Name##Companion c;                                                                                   \
        COLUMNS(TOVIRA_RECORD_TO_ROW)                                                                        \
        c.localOp = u"none"_s;                                                                               \
        return PulledRow<Name##Table> { std::move(c), fields.*watermark };                                          \
    }                                                                                                        \
    Name##Companion restated(const Name##Data &row)                                                          \
    {                                                                                                        \
        Record::Fields f;                                                                                    \
        COLUMNS(TOVIRA_ROW_TO_RECORD)                                                                        \
        const Record::Fields &r = f;                                                                         \
        Name##Companion c;                                                                                   \
        COLUMNS(TOVIRA_RECORD_TO_ROW)                                                                        \
        c.clinicId = row.clinicId;                                                                           \
        c.localOp = u"none"_s;                                                                               \
        return c;                                                                                            \
    }
// clang-format on
TOVIRA_RECORD_TABLES(TOVIRA_IMPLEMENT_PULLED_ROW)
#undef TOVIRA_IMPLEMENT_PULLED_ROW

} // namespace tovira::pulled_rows
