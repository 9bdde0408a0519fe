#pragma once

#include "core/errors/app_exception.h"
#include "models/user_profile.h"
#include "platform/providers/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tovira {

/// Reads the signed-in profile at the moment of the call; none when signed out.
using SignedInProfile = std::function<std::optional<UserProfile>()>;

/// "You must be logged in to <verb>."
[[nodiscard]] QString loginRequiredMessage(const QString &verb);

/// What every data-access state holder shows: whether its operation runs and the last
/// failure's text. Subclasses hold the immutable state and announce it with stateChanged().
class ActionNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorText NOTIFY stateChanged)

public:
    using QObject::QObject;

    [[nodiscard]] virtual bool isLoading() const = 0;
    [[nodiscard]] virtual QString errorText() const = 0;
    /// Back to the initial state.
    Q_INVOKABLE void reset() { resetState(); }

protected:
    virtual void resetState() = 0;

Q_SIGNALS:
    void stateChanged();
};

/// A state holder publishing an immutable state of type State (`isLoading`, `errorMessage`,
/// and for some the saved record); the initial state is State{}.
template<class State>
class ActionNotifierOf : public ActionNotifier
{
public:
    using ActionNotifier::ActionNotifier;

    [[nodiscard]] const State &state() const { return _state; }
    [[nodiscard]] bool isLoading() const override { return _state.isLoading; }
    [[nodiscard]] QString errorText() const override { return _state.errorMessage.value_or(QString()); }
    void setState(State state)
    {
        _state = std::move(state);
        Q_EMIT stateChanged();
    }

protected:
    void resetState() override { setState(State {}); }

private:
    State _state;
};

/// The saved-record form of a state holder's operation: busy with no error and no record,
/// then the saved record or the failure's text. `operation` gets the signed-in profile; without
/// one the operation fails with "You must be logged in to <verb>.". `this` is checked after
/// every wait, so a holder released meanwhile is left alone.
template<class Holder, class State, class Record>
QCoro::Task<void> runRecordOperation(Holder *holder, std::optional<Record> State::*field,
    SignedInProfile profile, QString verb, std::function<QCoro::Task<Record>(UserProfile)> operation)
{
    QPointer<Holder> self(holder);
    State busy;
    busy.isLoading = true;
    self->setState(std::move(busy));
    std::optional<Record> saved;
    QString error;
    try {
        const std::optional<UserProfile> user = profile ? profile() : std::nullopt;
        if (!user)
            throw AppException(loginRequiredMessage(verb));
        saved = co_await operation(*user);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    State next;
    if (saved)
        next.*field = std::move(saved);
    else
        next.errorMessage = error;
    self->setState(std::move(next));
}

/// The form without a record (`_run`): busy with no error, then idle with the failure's text;
/// true on success. `operation` gets the signed-in profile's clinic id (`_requireClinicId`).
template<class Holder, class State>
QCoro::Task<bool> runClinicOperation(Holder *holder, SignedInProfile profile, QString verb,
    std::function<QCoro::Task<void>(QString)> operation)
{
    QPointer<Holder> self(holder);
    State busy;
    busy.isLoading = true;
    self->setState(std::move(busy));
    std::optional<QString> error;
    try {
        const std::optional<UserProfile> user = profile ? profile() : std::nullopt;
        if (!user)
            throw AppException(loginRequiredMessage(verb));
        co_await operation(user->fields().clinicId);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (self) {
        State idle;
        idle.errorMessage = error;
        self->setState(std::move(idle));
    }
    co_return !error;
}

/// Waits for a repository call, dropping the record it answers with.
template<class Record>
QCoro::Task<void> discardResult(QCoro::Task<Record> task)
{
    co_await std::move(task);
}

/// The state of a holder whose operations answer only whether they succeeded.
struct ActionState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// A state holder that works through one repository for the signed-in user.
template<class Repository, class State>
class RepositoryNotifierOf : public ActionNotifierOf<State>
{
public:
    RepositoryNotifierOf(
        std::shared_ptr<Repository> repository, SignedInProfile profile, QObject *parent = nullptr)
        : ActionNotifierOf<State>(parent)
        , _repository(std::move(repository))
        , _profile(std::move(profile))
    {
    }

protected:
    std::shared_ptr<Repository> _repository;
    SignedInProfile _profile;
};

/// A state holder over one repository for the signed-in user's clinic; its operations answer
/// whether they succeeded and leave the failure's text in the state.
template<class Repository>
class RepositoryActionNotifier : public RepositoryNotifierOf<Repository, ActionState>
{
public:
    using RepositoryNotifierOf<Repository, ActionState>::RepositoryNotifierOf;

protected:
    using RepositoryNotifierOf<Repository, ActionState>::_repository;
    using RepositoryNotifierOf<Repository, ActionState>::_profile;

    /// An operation for the signed-in user's clinic, in the form of runClinicOperation.
    QCoro::Task<bool> run(QString verb, std::function<QCoro::Task<void>(QString)> operation)
    {
        return runClinicOperation<RepositoryActionNotifier, ActionState>(
            this, _profile, std::move(verb), std::move(operation));
    }

    /// One repository call in the form of run: `method` gets `arguments`, then the clinic id;
    /// the record it answers with, if any, is dropped.
    template<class Method, class... Arguments>
    QCoro::Task<bool> runOnRepository(QString verb, Method method, Arguments... arguments)
    {
        return run(std::move(verb), [repository = _repository, method, arguments...](QString clinicId) {
            return discardResult(std::invoke(method, *repository, arguments..., std::move(clinicId)));
        });
    }
};

/// A holder's verb as a template argument ("manage doctors").
template<std::size_t N>
struct VerbText
{
    // Implicit, so that a literal names the verb: Holder<Repository, u"manage doctors">.
    constexpr VerbText(const char16_t (&text)[N]) { std::copy_n(text, N, chars); }
    [[nodiscard]] QString toString() const { return QString::fromUtf16(chars, N - 1); }

    char16_t chars[N];
};

/// A state holder whose every operation is one call of its repository under one verb, in the
/// form of runOnRepository; a holder names its operations and what each forwards to.
template<class Repository, VerbText Verb>
class RepositoryForwardingNotifier : public RepositoryActionNotifier<Repository>
{
public:
    using RepositoryActionNotifier<Repository>::RepositoryActionNotifier;

protected:
    template<class Method, class... Arguments>
    QCoro::Task<bool> forward(Method method, Arguments... arguments)
    {
        return this->runOnRepository(Verb.toString(), method, std::move(arguments)...);
    }
};

/// A state holder over one repository whose operations save a record and keep it in the
/// state's `Field`, in the form of runRecordOperation.
template<class Repository, class State, class Record, std::optional<Record> State::*Field>
class RecordActionNotifier : public RepositoryNotifierOf<Repository, State>
{
public:
    using RepositoryNotifierOf<Repository, State>::RepositoryNotifierOf;

protected:
    /// `operation` gets the repository and the signed-in profile; both by value, as the
    /// operation's task may outlive the call.
    QCoro::Task<void> runSave(
        QString verb, std::function<QCoro::Task<Record>(std::shared_ptr<Repository>, UserProfile)> operation)
    {
        return runRecordOperation<RecordActionNotifier, State, Record>(this, Field, this->_profile,
            std::move(verb),
            [repository = this->_repository, operation = std::move(operation)](
                UserProfile user) { return operation(repository, std::move(user)); });
    }
};

} // namespace tovira
