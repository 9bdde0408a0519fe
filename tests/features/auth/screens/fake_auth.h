/*
 * Stands in for the session holder by appending each sign-in and sign-up call to a public list,
 * with no work behind it. A test drives what a screen sees through the two setters, which share
 * one change signal, while signedIn stays false throughout.
 */
#pragma once

#include <QObject>
#include <QStringList>

namespace tovira::test {

/// A session state holder of the real one's shape, recording the calls screens make.
class FakeAuth : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)

public:
    struct SignIn
    {
        QString email;
        QString password;
        bool rememberMe = false;
    };

    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] QString error() const { return _error; }
    [[nodiscard]] bool signedIn() const { return false; }

    // The signal goes out even when the value is unchanged.
    void setBusy(bool busy)
    {
        _busy = busy;
        Q_EMIT stateChanged();
    }
    void setError(const QString &error)
    {
        _error = error;
        Q_EMIT stateChanged();
    }

    // A call without the third argument is recorded with rememberMe true, although a bare SignIn
    // starts at false.
    Q_INVOKABLE void signIn(const QString &email, const QString &password, bool rememberMe = true)
    {
        signIns.append({ email, password, rememberMe });
    }
    Q_INVOKABLE void signUp(const QString &email, const QString &password, const QString &fullName,
        const QString &clinicName, const QString &inviteCode, const QString &phone)
    {
        // Tests read these by position, from email at 0 to phone at 5.
        signUps.append({ email, password, fullName, clinicName, inviteCode, phone });
    }

    QList<SignIn> signIns;
    QList<QStringList> signUps;

Q_SIGNALS:
    void stateChanged();

private:
    bool _busy = false;
    QString _error;
};

} // namespace tovira::test
