#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace tovira {

/// What the sign-in and sign-up forms read of the session state holder (its busy flag and
/// error text) and how they call it. It follows the holder's change signals, so a form
/// always shows the holder's current state.
class AuthStateView : public QObject
{
    Q_OBJECT

public:
    explicit AuthStateView(QObject *parent = nullptr);

    void setAuth(QObject *auth);
    [[nodiscard]] QObject *auth() const { return _auth; }

    [[nodiscard]] bool busy() const;
    [[nodiscard]] QString errorText() const;

    /// Calls an operation of the holder by name without waiting, converting each argument to
    /// the parameter type it declares (a null value gives that type's empty value).
    bool call(const char *method, const QVariantList &arguments) const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QVariant _read(const char *name) const;

    QPointer<QObject> _auth;
    QList<QMetaObject::Connection> _connections;
};

} // namespace tovira
