#pragma once

#include <QList>
#include <QObject>
#include <QVariantMap>

namespace tovira::test {

/// The session holder as the dashboard sees it: a profile map and the sign-out call.
class FakeSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap profile READ profile NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)

public:
    [[nodiscard]] QVariantMap profile() const { return _profile; }
    [[nodiscard]] bool signedIn() const { return !_profile.isEmpty(); }
    void setProfile(const QVariantMap &profile)
    {
        _profile = profile;
        Q_EMIT stateChanged();
    }

    Q_INVOKABLE void signOut(bool discardUnsynced = false) { signOuts.append(discardUnsynced); }

    /// The discard flag of every sign-out asked for.
    QList<bool> signOuts;

Q_SIGNALS:
    void stateChanged();

private:
    QVariantMap _profile;
};

} // namespace tovira::test
