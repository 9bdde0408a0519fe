#pragma once

#include <QString>
#include <optional>

namespace tovira::test {

/// The running backend stand-in that the ctest fixture `backend` started.
struct StandIn
{
    QString url; ///< "http://supabase.localhost:PORT"
    QString anonKey; ///< the publishable key (an HS256 token with role anon)
    QString controlToken; ///< value of the X-Standin-Control header for /_standin requests
};

/// Reads what the fixture wrote under $TOVIRA_BUILD_DIR/backend-standin; none when no
/// stand-in runs (the test then was started without the fixture).
std::optional<StandIn> standIn();

} // namespace tovira::test
