#pragma once

#include "features/dashboard/screens/dashboard_section.h"
#include "models/sync_error.h"
#include "models/user_profile.h"

#include <QObject>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tovira {

/// "Good Morning", "Good Afternoon" or "Good Evening" for an hour of the local clock.
[[nodiscard]] QString dashboardGreeting(QTime time);
/// The first word of the trimmed name; "there" when nothing is left.
[[nodiscard]] QString welcomeFirstName(const QString &fullName);
/// "Admin", "Doctor" or "Receptionist".
[[nodiscard]] QString roleLabel(UserRole role);
/// "Rs " and the amount rounded to a whole number, without separators.
[[nodiscard]] QString dashboardRevenueText(double amount);
/// The count, " change" and an "s" unless it is 1.
[[nodiscard]] QString changesCounted(qint64 count);
/// The unsynced-changes dialog's text for a total.
[[nodiscard]] QString unsyncedChangesMessage(qint64 total);

/// One of the figures of the day below the stat cards: its value, or why there is none.
struct DashboardFigure
{
    bool loading = true;
    bool failed = false;
    double value = 0;

    /// "…" while loading, "—" on failure, else the formatted value.
    [[nodiscard]] QString text(const std::function<QString(double)> &format) const;
};

/// What the dashboard page shows around its panels: the user and clinic, the six stat
/// cards, the greeting and banner, the badges, the drawer's entries, and the sign-out with
/// its guard against losing changes not yet synchronised. It follows the providers of the
/// container it is given.
class DashboardView : public tovira::DashboardSection
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString roleLabel READ roleText NOTIFY changed)
    /// The clinic's name; "Dashboard" (app bar) or "Tovira" (drawer) when there is none.
    Q_PROPERTY(QString appBarTitle READ appBarTitle NOTIFY changed)
    Q_PROPERTY(QString drawerClinicName READ drawerClinicName NOTIFY changed)
    Q_PROPERTY(bool statsLoading READ statsLoading NOTIFY changed)
    /// "Failed to load stats: " and the failure's text; empty otherwise.
    Q_PROPERTY(QString statsError READ statsError NOTIFY changed)
    /// The six cards as maps of icon, label, value and accent; empty until the stats are in.
    Q_PROPERTY(QVariantList statCards READ statCards NOTIFY changed)
    /// Low-stock medicines plus failed items of the last synchronisation.
    Q_PROPERTY(int alertCount READ alertCount NOTIFY changed)
    Q_PROPERTY(QString greetingLine READ greetingLine NOTIFY changed)
    Q_PROPERTY(QString firstNameLine READ firstNameLine NOTIFY changed)
    Q_PROPERTY(QString todayText READ todayText NOTIFY changed)
    Q_PROPERTY(bool everythingSynced READ everythingSynced NOTIFY changed)
    Q_PROPERTY(QString syncPillText READ syncPillText NOTIFY changed)
    /// A sign-out (or the run before it) is waiting on the backend.
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
    /// The navigation entries the role may open (every one when no profile is signed in).
    Q_PROPERTY(QVariantList navEntries READ navEntries NOTIFY changed)

public:
    explicit DashboardView(QObject *parent = nullptr);
    ~DashboardView() override;

    [[nodiscard]] bool signedIn() const { return !profile().isEmpty(); }
    [[nodiscard]] QString fullName() const;
    [[nodiscard]] QString roleText() const;
    [[nodiscard]] QString appBarTitle() const;
    [[nodiscard]] QString drawerClinicName() const;
    [[nodiscard]] bool statsLoading() const { return _statsLoading; }
    [[nodiscard]] QString statsError() const { return _statsError; }
    [[nodiscard]] QVariantList statCards() const;
    /// Every stat figure has arrived (or failed): nothing on the cards is loading.
    [[nodiscard]] bool figuresShown() const;
    [[nodiscard]] int alertCount() const;
    [[nodiscard]] QString greetingLine() const;
    [[nodiscard]] QString firstNameLine() const;
    [[nodiscard]] QString todayText() const;
    [[nodiscard]] bool everythingSynced() const { return _pending <= 0; }
    [[nodiscard]] QString syncPillText() const;
    [[nodiscard]] QVariantList navEntries() const;
    [[nodiscard]] bool signingOut() const { return _signingOut; }

    /// Computes the two one-shot stat figures again, without waiting for them.
    Q_INVOKABLE void refresh();
    /// Signs out at once when nothing is pending; otherwise asks through unsyncedChangesFound.
    Q_INVOKABLE void confirmLogout();
    /// The answer of the unsynced-changes dialog: "discard", "sync", or anything else for none.
    Q_INVOKABLE void answerLogout(const QString &choice);

Q_SIGNALS:
    /// Changes wait to be sent: the page asks whether to discard them, sync first or stay.
    void unsyncedChangesFound(const QString &message);

private:
    void follow(ProviderContainer &container) override;
    QCoro::Task<void> _checkThenLogout();
    QCoro::Task<void> _syncThenLogout();
    QCoro::Task<std::optional<qint64>> _readPendingTotal();
    void _logout(bool discardUnsynced);
    /// The figures computed once per opening, computed again: a run pulled rows that they
    /// count, which the live panels beside them already show.
    void _recountAfterPull();

    std::optional<QString> _clinicName;
    bool _statsLoading = true;
    QString _statsError;
    qint64 _totalPatients = 0;
    qint64 _newPatientsToday = 0;
    DashboardFigure _visits;
    DashboardFigure _lowStock;
    DashboardFigure _revenue;
    DashboardFigure _appointments;
    qint64 _pending = 0;
    int _failedItems = 0;
    QMetaObject::Connection _runEnded;
    bool _signingOut = false;
    void _setSigningOut(bool signingOut);
};

} // namespace tovira
