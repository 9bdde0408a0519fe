/*
 * Creates the print service through a factory that needs no other provider and keeps
 * QtPrintService's default folder.
 */
#include "services/pdf/print_service_provider.h"

#include "services/pdf/qt_print_service.h"

namespace tovira {

const Provider<std::shared_ptr<PrintService>> printServiceProvider { "printService",
    [](Ref &) -> std::shared_ptr<PrintService> { return std::make_shared<QtPrintService>(); } };

} // namespace tovira
