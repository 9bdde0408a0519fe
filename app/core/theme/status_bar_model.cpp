/*
 * Builds the status bar's texts from a clock and from values set from outside. The constructor
 * fills the clock text at once, then a one-second timer calls tick(), which signals only when the
 * formatted text differs. The session and data status texts are worked out on each read, so they
 * share the signal of the values behind them.
 */
#include "core/theme/status_bar_model.h"

#include "core/utils/clock.h"
#include "core/utils/notifying_setter.h"

#include <QCoreApplication>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

StatusBarModel::StatusBarModel(QObject *parent)
    : StatusBarModel(Clock::system(), parent)
{
}

// The clock is kept by pointer, so it must outlive the model.
StatusBarModel::StatusBarModel(const Clock &clock, QObject *parent)
    : QObject(parent)
    , _clock(&clock)
    , _versionText(versionLabel(QCoreApplication::applicationVersion()))
{
    tick();
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &StatusBarModel::tick);
    _timer.start();
}

void StatusBarModel::setProfileName(const QString &name)
{
    setNotifying(this, _profileName, name, &StatusBarModel::changed);
}

void StatusBarModel::setSignedIn(bool signedIn)
{
    setNotifying(this, _signedIn, signedIn, &StatusBarModel::changed);
}

void StatusBarModel::setPendingChanges(int count)
{
    setNotifying(this, _pendingChanges, count, &StatusBarModel::changed);
}

QString StatusBarModel::sessionText() const
{
    return _signedIn ? u"Active Session: "_s + _profileName : QString();
}

QString StatusBarModel::dataStatusText() const
{
    // The initial count of -1 counts as saved, so "Syncing…" appears only for a count above zero.
    return saved() ? u"Data Status: Saved"_s : u"Syncing…"_s;
}

QString StatusBarModel::versionLabel(const QString &productVersion)
{
    // Cuts at the first "+": "1.4.2+87" becomes "Version 1.4.2".
    const QString version = productVersion.section(u'+', 0, 0);
    return version.isEmpty() ? QString() : u"Version "_s + version;
}

QString StatusBarModel::formatClock(const QDateTime &time)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, u"dddd, d MMM yyyy  h:mm:ss AP"_s);
}

void StatusBarModel::tick()
{
    const QString text = formatClock(_clock->now().toLocal().toQDateTime());
    if (text == _clockText)
        return;
    _clockText = text;
    Q_EMIT clockChanged();
}

} // namespace tovira
