#pragma once

#include "platform/providers/provider.h"
#include "services/pdf/qt_print_service.h"

#include <memory>

namespace tovira {

/// The system's print dialog for the pages that print documents; tests put a fake in.
inline const Provider<std::shared_ptr<PrintService>> printServiceProvider { "printService",
    [](Ref &) -> std::shared_ptr<PrintService> { return std::make_shared<QtPrintService>(); } };

} // namespace tovira
