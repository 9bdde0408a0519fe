#pragma once

#include "platform/providers/provider.h"
#include "services/pdf/print_service.h"

#include <memory>

namespace tovira {

/// The system's print dialog for the pages that print documents; tests put a fake in.
extern const Provider<std::shared_ptr<PrintService>> printServiceProvider;

} // namespace tovira
