#pragma once

// Header-only for the same reason as app_database_provider.h: the backend start-up lives
// above the container's library.

#include "platform/providers/provider_container.h"
#include "services/database/supabase_service.h"

namespace tovira {

/// The one backend client of the run, made by the backend start-up; tests point it elsewhere.
inline const Provider<SupabaseClient *> backendClientProvider { "backendClient",
    [](Ref &) { return &SupabaseService::client(); } };

} // namespace tovira
