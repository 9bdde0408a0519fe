#include "services/local_db/tables/sent_pushes_table.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

TOVIRA_IMPLEMENT_TABLE(
    SentPushesTable, TOVIRA_SENT_PUSHES_TABLE_COLUMNS, u"entity_table"_s, u"entity_id"_s, u"sent_content"_s)

} // namespace tovira
