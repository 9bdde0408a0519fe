/*
 * Formats a failure for display: visits and Timeout give "• visits: Timeout".
 */
#include "models/sync_error.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString SyncError::bulletLine() const
{
    return u"\u2022 "_s + _table + u": "_s + _message;
}

} // namespace tovira
