#pragma once

#include "models/sync_error.h"
#include "models/user_profile.h"
#include "services/sync/sync_scheduler.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tovira::test {

/// A synchronisation run the test controls: while `hold` is set each run waits for its own
/// release; it records the push failures it was given and fails when told to.
class FakeSyncEngine
{
public:
    QCoro::Task<void> syncAll(QString clinicId, QString userId)
    {
        const int ticket = ++started;
        calls.append(clinicId + u'/' + userId);
        errors = pushFailures;
        while (hold && released < ticket)
            co_await qCoro(&gate, &QObject::objectNameChanged);
        ++finished;
        if (failNext) {
            failNext = false;
            throw std::runtime_error("pull failed");
        }
        if (failWith)
            std::rethrow_exception(std::exchange(failWith, nullptr));
    }

    void release()
    {
        ++released;
        gate.setObjectName(QString::number(released));
        QCoreApplication::processEvents();
    }

    /// The engine as the scheduler takes it, with a pending count when one is set; none to be
    /// had while `unavailable`.
    [[nodiscard]] SyncEngine engine()
    {
        if (unavailable)
            throw std::runtime_error("the local database does not open");
        SyncEngine run { [this](QString clinicId, QString userId) { return syncAll(clinicId, userId); },
            [this] { return errors; } };
        if (pendingAfterRun)
            run.pendingCount = [this]() -> QCoro::Task<qint64> { co_return *pendingAfterRun; };
        return run;
    }

    int started = 0;
    int finished = 0;
    int released = 0;
    bool hold = false;
    bool failNext = false;
    bool unavailable = false;
    /// The next run fails with this.
    std::exception_ptr failWith;
    /// What the pending count reads after a run; none: the engine offers no count.
    std::optional<qint64> pendingAfterRun;
    QList<SyncError> pushFailures;
    QList<SyncError> errors;
    QStringList calls;
    QObject gate;
};

inline UserProfile signedInUser()
{
    UserProfile::Fields fields;
    fields.id = QStringLiteral("user-1");
    fields.clinicId = QStringLiteral("clinic-1");
    return UserProfile(fields);
}

} // namespace tovira::test
