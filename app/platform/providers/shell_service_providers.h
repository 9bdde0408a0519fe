#pragma once

#include "platform/providers/provider.h"

namespace tovira {

class DialogHost;
class SnackBarQueue;

// The run's shared message queue and dialog host, registered by the application's services
// in the container of the run; screens reach them through the container they hold.
inline const Provider<SnackBarQueue *> snackBarProvider = registeredService<SnackBarQueue>("snackBar");
inline const Provider<DialogHost *> dialogHostProvider = registeredService<DialogHost>("dialogHost");

} // namespace tovira
