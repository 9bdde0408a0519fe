#pragma once

#include <QByteArray>
#include <QList>

namespace tovira {
class SupabaseClient;
}

namespace tovira::test {

/// Watches a backend client (kept apart from the local database's headers, which do
/// not mix with the client's in one file): the bodies of the requests sent since attach().
class BackendProbe
{
public:
    /// Starts counting on `client`.
    void attach(SupabaseClient &client);
    [[nodiscard]] int count() const { return int(_bodies.size()); }
    [[nodiscard]] const QList<QByteArray> &bodies() const { return _bodies; }
    void clear() { _bodies.clear(); }
    /// Whether the client still has a signed-in user.
    [[nodiscard]] bool hasCurrentUser() const;

private:
    QList<QByteArray> _bodies;
    SupabaseClient *_client = nullptr;
};

} // namespace tovira::test
