/*
 * Keeps one session state and replaces it whole as operations end. The constructor starts a
 * restore, and sign-in and sign-up share one ending; all of these lead to a profile, an error or
 * the locked-data state. Sign-out and moving locked data aside finish by invalidating the database
 * provider, which replaces this holder too, so coroutines keep the repository or container in
 * their own frame and test a QPointer before touching the object after an await. The invokable
 * forms start these coroutines without waiting, and several report back by signal.
 */
#include "features/auth/providers/auth_notifier.h"

#include "core/errors/app_exception.h"
#include "features/auth/providers/auth_providers.h"
#include "platform/providers/provider_container.h"
#include "repositories/auth_repository.h"
#include "services/local_db/app_database.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/local_storage_wipe.h"
#include "services/local_db/platform/database_state_error.h"

#include <QCoroTimer>
#include <QLoggingCategory>

using namespace Qt::Literals::StringLiterals;

Q_LOGGING_CATEGORY(lcAuthNotifier, "tovira.session.state")

namespace tovira {

namespace {

// Between readings of the profile after a change went unanswered.
constexpr std::chrono::seconds rereadPause { 2 };

// A store that cannot be read now may come back, so only a missing or wrong key offers the
// way out; either way the text says what is wrong.
AuthState lockedState(const DatabaseLockedError &error)
{
    AuthState state { std::nullopt, false, error.message() };
    // This flag opens the gate in moveLockedDataAside. For StoreUnavailable it stays false, so the
    // user sees the message but cannot move data that may become readable again.
    state.dataLocked = error.cause() != DatabaseLockedError::Cause::StoreUnavailable;
    return state;
}

std::optional<QString> given(const QString &text)
{
    // QML passes plain strings, so "" becomes an absent value here, while other text is passed on
    // unchanged.
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

AuthNotifier::AuthNotifier(
    std::shared_ptr<AuthRepository> repository, ProviderContainer *container, QObject *parent)
    : QObject(parent)
    , _repository(std::move(repository))
    , _container(container)
{
    // Set before restore() so that the first reader already sees a busy state. The returned task
    // can be dropped: QCoro tasks start at the call, and restore() handles its own exceptions.
    _state.isLoading = true;
    restore();
}

AuthNotifier::~AuthNotifier() = default;

void AuthNotifier::setState(AuthState state)
{
    // The new state is stored before the signal, because the handlers read it back through the
    // getters.
    _state = std::move(state);
    Q_EMIT stateChanged();
}

QVariantMap AuthNotifier::profileMap() const
{
    if (!_state.profile)
        return {};
    const UserProfile &p = *_state.profile;
    // Optionals do not reach QML: a missing phone becomes an empty string, and the role is given
    // by name.
    return {
        { u"id"_s, p->id },
        { u"fullName"_s, p->fullName },
        { u"email"_s, p->email },
        { u"phone"_s, p->phone.value_or(QString()) },
        { u"role"_s, UserRoleX::name(p->role) },
        { u"isActive"_s, p->isActive },
        { u"darkMode"_s, p->darkMode },
        { u"notificationsEnabled"_s, p->notificationsEnabled },
        { u"clinicId"_s, p->clinicId },
    };
}

QCoro::Task<void> AuthNotifier::restore()
{
    QPointer<AuthNotifier> self(this);
    // This copy keeps the repository alive in the coroutine frame if the holder is destroyed
    // during the await.
    auto repository = _repository;
    std::optional<UserProfile> profile;
    try {
        profile = co_await repository->tryRestoreSession();
    } catch (const DatabaseLockedError &error) {
        // The stored session stays: the sign-in screen says why, and the next start with the
        // key back resumes it.
        qCWarning(lcAuthNotifier) << "session not restored: the local database is locked";
        if (self)
            setState(lockedState(error));
        co_return;
    } catch (const std::exception &) {
        qCInfo(lcAuthNotifier) << "session restore failed; signed out";
        // An ordinary restore failure gives a plain signed-out state without an error text, unlike
        // the locked case above.
        if (self)
            setState({});
        co_return;
    }
    if (!self)
        co_return;
    // No stored session is not an error: the profile is then empty, the state is signed out, and
    // no sweep starts.
    setState(AuthState { profile, false, std::nullopt });
    if (profile)
        startLabFileSweep();
}

void AuthNotifier::startLabFileSweep()
{
    if (!_container)
        return;
    // The sweep is a side job. An exception from starting it is only logged, so it cannot undo the
    // sign-in that has just succeeded.
    try {
        if (const auto &sweep = _container->read(labFileSweepProvider))
            sweep(*_container);
    } catch (const std::exception &error) {
        qCWarning(lcAuthNotifier) << "lab file sweep not started:" << error.what();
    }
}

QCoro::Task<void> AuthNotifier::login(QString email, QString password, bool rememberMe)
{
    // The state turns busy before the repository is called, since the task starts running at the
    // call and not at the await.
    setState(_state.copyWith(std::nullopt, true, std::nullopt, true));
    co_await finishSignIn(_repository, _repository->login(email, password, rememberMe));
}

QCoro::Task<void> AuthNotifier::signUp(QString email, QString password, QString fullName,
    std::optional<QString> clinicName, std::optional<QString> inviteCode, std::optional<QString> phone)
{
    setState(_state.copyWith(std::nullopt, true, std::nullopt, true));
    co_await finishSignIn(
        _repository, _repository->signUp(email, password, fullName, clinicName, inviteCode, phone));
}

QCoro::Task<void> AuthNotifier::finishSignIn(
    std::shared_ptr<AuthRepository> repository, QCoro::Task<UserProfile> operation)
{
    Q_UNUSED(repository) // held by the frame only
    QPointer<AuthNotifier> self(this);
    std::optional<UserProfile> profile;
    QString failure;
    std::optional<AuthState> locked;
    try {
        // The operation's exceptions come out at this await. The outcome is only noted inside the
        // try, so the single self test below covers the locked, failed and signed-in endings.
        profile = co_await std::move(operation);
    } catch (const DatabaseLockedError &error) {
        locked = lockedState(error);
    } catch (const std::exception &) {
        // std::current_exception() is only set inside the handler, so the text has to be made
        // here.
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (locked) {
        setState(*locked);
        co_return;
    }
    if (!profile) {
        setState(AuthState { std::nullopt, false, failure });
        co_return;
    }
    setState(AuthState { profile, false, std::nullopt });
    startLabFileSweep();
}

QCoro::Task<bool> AuthNotifier::logout(bool discardUnsynced)
{
    QPointer<AuthNotifier> self(this);
    auto repository = _repository;
    // Held apart from this object, because the database must still be invalidated if the holder
    // goes away during the awaits.
    QPointer<ProviderContainer> container = _container;
    const qint64 pending = co_await repository->pendingChangesCount();
    // The refusal comes before anything is changed. With 3 pending changes and no discard the
    // result is false and the session stays; with 0 pending, or with discard, sign-out goes on.
    if (pending > 0 && !discardUnsynced)
        co_return false;
    // There is no try here: a failure leaves before the invalidation and reaches the caller, and
    // signOut() turns it into a signal.
    co_await repository->logout();
    // Everything built over the database is replaced, this holder included: nothing of the
    // previous user's state survives, and the new holder restores and finds no session.
    if (container)
        container->invalidate(appDatabaseProvider);
    // The invalidation may already have destroyed this holder, so self is tested after it.
    if (self)
        setState({});
    co_return true;
}

QCoro::Task<bool> AuthNotifier::updateProfile(ProfileChanges changes)
{
    if (!_state.profile)
        co_return false;
    QPointer<AuthNotifier> self(this);
    auto repository = _repository;
    // Copied before the await, since the state may be replaced while the request runs.
    const QString userId = _state.profile->fields().id;
    std::optional<UserProfile> saved;
    QString failure;
    bool unanswered = false;
    try {
        saved = co_await repository->updateProfile(userId, changes.darkMode, changes.fullName, changes.phone);
    } catch (const std::exception &) {
        failure = failureText(std::current_exception());
        // Separates a refusal by the backend from an answer that never arrived; in the second case
        // the change may have been stored.
        unanswered = AppException::fromSupabase(std::current_exception()).answerMissing();
    }
    // Even without the holder, the caller still learns whether the change was saved.
    if (!self)
        co_return saved.has_value();
    if (!saved) {
        // The backend may have stored the change: it is neither called failed nor kept here,
        // and the stored profile replaces the shown one once the backend answers.
        if (unanswered) {
            failure = AppException::changeUnansweredMessage();
            // The reread runs on after this task object is gone. It sleeps before its first read,
            // so the state set below comes first.
            auto rereading = _rereadProfile();
            Q_UNUSED(rereading)
        }
        setState(_state.copyWith(std::nullopt, std::nullopt, failure));
        co_return false;
    }
    setState(_state.copyWith(saved, std::nullopt, std::nullopt, true));
    co_return true;
}

QCoro::Task<void> AuthNotifier::_rereadProfile()
{
    // One loop serves the holder: a second unanswered change relies on the one already running.
    if (_rereading)
        co_return;
    _rereading = true;
    QPointer<AuthNotifier> self(this);
    for (;;) {
        // The pause comes first in each round, so the first read is 2 seconds after the lost
        // answer, and a failed read is followed by 2 more before the next.
        co_await QCoro::sleepFor(rereadPause);
        if (!self)
            co_return;
        // Signing out ends the loop, as there is no profile left to correct.
        if (!_state.profile)
            break;
        const QString userId = _state.profile->fields().id;
        auto repository = _repository;
        std::optional<UserProfile> stored;
        try {
            stored = co_await repository->fetchProfile(userId);
        } catch (const std::exception &) {
            qCInfo(lcAuthNotifier) << "the profile could not be read again yet";
        }
        if (!self)
            co_return;
        if (stored) {
            // Another user may have signed in during the read. The fetched profile is then
            // dropped, and the loop ends all the same.
            if (_state.profile && _state.profile->fields().id == userId)
                setState(_state.copyWith(stored));
            break;
        }
    }
    // Both breaks lead here, so a later unanswered change can start a new loop. The early returns
    // skip it only when the object is gone or another loop owns the flag.
    _rereading = false;
}

QCoro::Task<bool> AuthNotifier::changePassword(QString newPassword)
{
    QPointer<AuthNotifier> self(this);
    auto repository = _repository;
    QString failure;
    bool changed = false;
    try {
        co_await repository->changePassword(newPassword);
        changed = true;
    } catch (const std::exception &) {
        failure = failureText(std::current_exception());
    }
    // Success leaves the state alone; a failure adds its text and keeps the user signed in.
    if (self && !changed)
        setState(_state.copyWith(std::nullopt, std::nullopt, failure));
    co_return changed;
}

void AuthNotifier::signIn(const QString &email, const QString &password, bool rememberMe)
{
    login(email, password, rememberMe);
}

void AuthNotifier::signUp(const QString &email, const QString &password, const QString &fullName,
    const QString &clinicName, const QString &inviteCode, const QString &phone)
{
    // The optional arguments select the coroutine overload; six plain strings would call this
    // method again.
    signUp(email, password, fullName, given(clinicName), given(inviteCode), given(phone));
}

void AuthNotifier::signOut(bool discardUnsynced)
{
    // Nothing is captured: the parameters live in the coroutine frame, while the lambda object is
    // gone once this statement ends.
    [](QPointer<AuthNotifier> self, bool discard) -> QCoro::Task<void> {
        bool signedOut = false;
        QString failure;
        try {
            signedOut = co_await self->logout(discard);
        } catch (const std::exception &) {
            qCWarning(lcAuthNotifier) << "sign-out failed; still signed in";
            failure = AppException::fromSupabase(std::current_exception()).message();
        }
        if (!self)
            co_return;
        // A failure sends signOutFailed and then signOutFinished(false). A refusal over pending
        // changes sends only the second, which lets a screen tell them apart.
        if (!failure.isEmpty())
            Q_EMIT self->signOutFailed(failure);
        Q_EMIT self->signOutFinished(signedOut);
    }(this, discardUnsynced);
}

QCoro::Task<std::optional<QString>> AuthNotifier::moveLockedDataAside()
{
    // Refused without an exception while the data is not locked or another operation is busy.
    if (!_state.dataLocked || _state.isLoading)
        co_return std::nullopt;
    QPointer<AuthNotifier> self(this);
    QPointer<ProviderContainer> container = _container;
    // Both shared pointers stay in the frame, so the database and its folder outlive the holder
    // until the move is done.
    const std::shared_ptr<AppDatabase> database = _repository->database();
    const std::shared_ptr<DocumentsFolder> documents = database->documentsFolder();
    // Released first: the object must not hold or reopen the file while it moves.
    co_await database->close();
    // The qualifier is needed: the member of the same name would hide the free function.
    const QString folder = co_await tovira::moveLockedDataAside(*documents);
    qCInfo(lcAuthNotifier) << "the locked local data was moved aside";
    // Sent before the invalidation, which may destroy the holder and its connections.
    if (self)
        Q_EMIT lockedDataMoved(folder);
    // A new database object (with a new file) and a new holder, which restores again.
    if (container)
        container->invalidate(appDatabaseProvider);
    co_return folder;
}

void AuthNotifier::requestMoveLockedDataAside()
{
    [](QPointer<AuthNotifier> self) -> QCoro::Task<void> {
        QString failure;
        try {
            co_await self->moveLockedDataAside();
        } catch (const std::exception &error) {
            qCWarning(lcAuthNotifier) << "the locked local data could not be moved aside";
            failure = u"The locked data could not be moved aside, and nothing was deleted: "_s
                + QString::fromUtf8(error.what());
        }
        if (self && !failure.isEmpty())
            Q_EMIT self->moveLockedDataAsideFailed(failure);
    }(this);
}

void AuthNotifier::requestUpdateProfile(const QVariantMap &changes)
{
    // Only keys that are present fill a field. { "phone": "" } asks for an empty phone, while
    // leaving the key out keeps the stored one.
    ProfileChanges wanted;
    if (changes.contains(u"darkMode"_s))
        wanted.darkMode = changes.value(u"darkMode"_s).toBool();
    if (changes.contains(u"fullName"_s))
        wanted.fullName = changes.value(u"fullName"_s).toString();
    if (changes.contains(u"phone"_s))
        wanted.phone = changes.value(u"phone"_s).toString();
    [](QPointer<AuthNotifier> self, ProfileChanges wanted) -> QCoro::Task<void> {
        const bool saved = co_await self->updateProfile(wanted);
        if (self)
            Q_EMIT self->updateProfileFinished(saved);
    }(this, wanted);
}

void AuthNotifier::requestChangePassword(const QString &newPassword)
{
    // changePassword() turns a std::exception into false, so a failure also ends in the signal, as
    // long as the holder still exists.
    [](QPointer<AuthNotifier> self, QString password) -> QCoro::Task<void> {
        const bool changed = co_await self->changePassword(password);
        if (self)
            Q_EMIT self->changePasswordFinished(changed);
    }(this, newPassword);
}

} // namespace tovira
