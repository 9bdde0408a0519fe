#pragma once

#include "core/utils/notifying_setter.h"
#include "platform/providers/container_bound.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// A page form that saves through a state holder: whether a save runs (`busy`) and the failure
/// shown (`errorText`), taken from the holder's state or set by the form.
// The base is named with its namespace, so that the QML type registry links the two.
class HolderStateForm : public tovira::ContainerBound
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    [[nodiscard]] bool busy() const { return _busy; }
    [[nodiscard]] QString errorText() const { return _errorText; }

Q_SIGNALS:
    void stateChanged();

protected:
    using ContainerBound::ContainerBound;

    /// Takes the holder's loading flag and failure (none when it has no message).
    template<class State>
    void showHolderState(const State &state)
    {
        _busy = state.isLoading;
        _errorText = state.errorMessage.value_or(QString());
        Q_EMIT stateChanged();
    }
    /// Each announced only when it changes.
    void setBusy(bool busy) { setNotifying(this, _busy, busy, &HolderStateForm::stateChanged); }
    void setErrorText(const QString &text) { setNotifying(this, _errorText, text, &HolderStateForm::stateChanged); }

private:
    bool _busy = false;
    QString _errorText;
};

} // namespace tovira
