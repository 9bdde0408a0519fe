#pragma once

#include <QLoggingCategory>

namespace tovira {

/// Log category of the remote services (`tovira.remote`). Never logs rows or tokens.
Q_DECLARE_LOGGING_CATEGORY(lcRemote)

} // namespace tovira
