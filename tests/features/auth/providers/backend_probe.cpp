/*
 * Collects request bodies from a client's signal; attach() must come first, because
 * hasCurrentUser() goes through the client pointer it stores.
 */
#include "backend_probe.h"

#include "platform/supabase/supabase_client.h"

namespace tovira::test {

void BackendProbe::attach(SupabaseClient &client)
{
    _bodies.clear();
    _client = &client;
    QObject::connect(&client, &SupabaseClient::requestStarted,
        [this](const HttpRequest &request) { _bodies.append(request.body); });
}

bool BackendProbe::hasCurrentUser() const
{
    return _client->auth().currentUser().has_value();
}

} // namespace tovira::test
