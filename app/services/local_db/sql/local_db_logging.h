/*
 * Declares the log category the local database code writes to.
 */
#pragma once

#include <QLoggingCategory>

namespace tovira {

Q_DECLARE_LOGGING_CATEGORY(lcLocalDbSql)

} // namespace tovira
