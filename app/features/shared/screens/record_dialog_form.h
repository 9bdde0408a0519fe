#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tovira {

class ActionNotifier;
class Clock;
class ProviderContainer;

/// What the add/edit dialogs of the clinic pages share: the failure text shown in red, the
/// saving flag, whether the dialog is shown, and the end of a save.
class RecordDialogForm : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    /// Whether the dialog is shown; the page clears it when the dialog closes.
    Q_PROPERTY(bool shown MEMBER _shown NOTIFY shownChanged)

public:
    using QObject::QObject;

    /// The run's container, handed in by the page that shows the dialog.
    void setContainer(ProviderContainer *container);

    [[nodiscard]] QString errorText() const { return _errorText; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] bool shown() const { return _shown; }

Q_SIGNALS:
    void stateChanged();
    void shownChanged();
    /// Saved: the dialog closes.
    void closeRequested();

protected:
    /// The container handed in; null until then.
    [[nodiscard]] ProviderContainer *container() const;
    /// The clock of the container handed in; the device's until then.
    [[nodiscard]] const Clock &clock() const;
    /// A fresh opening: no failure, not saving, shown.
    void open();
    /// Saving on (an earlier failure stays shown until the answer), then, when the dialog is
    /// still shown, closed with the snack bar message, or the state holder's failure shown.
    QCoro::Task<void> awaitSave(std::function<QCoro::Task<bool>()> save,
        std::shared_ptr<ActionNotifier> holder, QString savedMessage);
    /// The answer, taken only while the dialog is shown: closed with the snack bar message, or
    /// `failure` shown in red.
    void endSave(bool saved, const QString &savedMessage, const QString &failure);

    QPointer<ProviderContainer> _container;
    QString _errorText;
    bool _saving = false;
    bool _shown = false;
};

} // namespace tovira
