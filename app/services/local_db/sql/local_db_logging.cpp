/*
 * Defines the local database's log category, silent below warnings by default.
 */
#include "services/local_db/sql/local_db_logging.h"

namespace tovira {

Q_LOGGING_CATEGORY(lcLocalDbSql, "tovira.localdb", QtWarningMsg)

} // namespace tovira
