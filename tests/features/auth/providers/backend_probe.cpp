#include "backend_probe.h"

#include "platform/supabase/supabase_client.h"
#include "services/database/supabase_service.h"

namespace tovira::test {

void BackendProbe::attach()
{
    _bodies.clear();
    QObject::connect(&SupabaseService::client(), &SupabaseClient::requestStarted,
        [this](const HttpRequest &request) { _bodies.append(request.body); });
}

bool BackendProbe::hasCurrentUser()
{
    return SupabaseService::client().auth().currentUser().has_value();
}

} // namespace tovira::test
