#pragma once

#include "platform/providers/provider.h"

namespace tovira {

class DialogHost;
class SnackBarQueue;

// The run's shared message queue and dialog host, registered by the application's services
// in the container of the run; screens reach them through the container they hold.
inline const Provider<SnackBarQueue *> snackBarProvider { "snackBar",
    [](Ref &) -> SnackBarQueue * { return nullptr; } };
inline const Provider<DialogHost *> dialogHostProvider { "dialogHost",
    [](Ref &) -> DialogHost * { return nullptr; } };

} // namespace tovira
