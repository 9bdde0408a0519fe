#pragma once

#include <QByteArray>
#include <QList>

namespace tovira::test {

/// Watches the run's backend client (kept apart from the local database's headers, which do
/// not mix with the client's in one file): the bodies of the requests sent since attach().
class BackendProbe
{
public:
    /// Starts counting on the current client.
    void attach();
    [[nodiscard]] int count() const { return int(_bodies.size()); }
    [[nodiscard]] const QList<QByteArray> &bodies() const { return _bodies; }
    void clear() { _bodies.clear(); }
    /// Whether the client still has a signed-in user.
    [[nodiscard]] static bool hasCurrentUser();

private:
    QList<QByteArray> _bodies;
};

} // namespace tovira::test
