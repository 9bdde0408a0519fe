#pragma once

#include <QLoggingCategory>

namespace tovira {

/// Log category of the backend client (`tovira.backend`). Never logs tokens, keys or rows.
Q_DECLARE_LOGGING_CATEGORY(lcBackend)

} // namespace tovira
