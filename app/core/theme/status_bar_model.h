#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace tovira {

class Clock;

/// The wide frame's status bar: a clock that ticks every second, the signed-in user, whether
/// local changes wait for synchronisation, and the installed version.
class StatusBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    /// The signed-in profile's full name; empty when nobody is signed in.
    Q_PROPERTY(QString profileName READ profileName WRITE setProfileName NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY changed)
    /// Changes waiting for synchronisation; negative while the count is not known yet.
    Q_PROPERTY(int pendingChanges READ pendingChanges WRITE setPendingChanges NOTIFY changed)
    Q_PROPERTY(QString sessionText READ sessionText NOTIFY changed)
    Q_PROPERTY(bool saved READ saved NOTIFY changed)
    Q_PROPERTY(QString dataStatusText READ dataStatusText NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    /// Made by QML: shows the device's clock.
    explicit StatusBarModel(QObject *parent = nullptr);
    StatusBarModel(const Clock &clock, QObject *parent = nullptr);

    [[nodiscard]] const QString &clockText() const { return _clockText; }
    [[nodiscard]] const QString &profileName() const { return _profileName; }
    void setProfileName(const QString &name);
    [[nodiscard]] bool signedIn() const { return _signedIn; }
    void setSignedIn(bool signedIn);
    [[nodiscard]] int pendingChanges() const { return _pendingChanges; }
    void setPendingChanges(int count);

    /// "Active Session: " and the name; empty when nobody is signed in.
    [[nodiscard]] QString sessionText() const;
    /// Nothing waits, counting an unknown count as nothing.
    [[nodiscard]] bool saved() const { return _pendingChanges <= 0; }
    [[nodiscard]] QString dataStatusText() const;
    [[nodiscard]] const QString &versionText() const { return _versionText; }

    /// "Version " and the product version without its build part; empty for no version.
    [[nodiscard]] static QString versionLabel(const QString &productVersion);
    /// The clock's form, e.g. "Monday, 5 Jan 2026  3:04:05 PM".
    [[nodiscard]] static QString formatClock(const QDateTime &time);

    /// Reads the clock again (the timer does it every second).
    void tick();

Q_SIGNALS:
    void clockChanged();
    void changed();

private:
    const Clock *_clock;
    QString _clockText;
    QString _profileName;
    bool _signedIn = false;
    int _pendingChanges = -1;
    QString _versionText;
    QTimer _timer;
};

} // namespace tovira
