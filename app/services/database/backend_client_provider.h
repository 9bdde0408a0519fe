#pragma once

#include "platform/providers/provider_container.h"
#include "services/database/supabase_service.h"

namespace tovira {

/// The one backend client of the run, made by the backend start-up; tests point it elsewhere.
inline const Provider<SupabaseClient *> backendClientProvider { "backendClient",
    [](Ref &) { return &SupabaseService::program().client(); } };

} // namespace tovira
