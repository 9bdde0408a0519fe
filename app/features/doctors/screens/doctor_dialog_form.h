#pragma once

#include "models/doctor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tovira {

class ProviderContainer;

/// The add/edit doctor dialog: its five texts, the name check, and the save through the
/// doctor state holder. Each opening starts from the doctor's stored values (or empty).
class DoctorDialogForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the doctors page.")
    Q_PROPERTY(bool editing READ editing NOTIFY fieldsChanged)
    Q_PROPERTY(QString title READ title NOTIFY fieldsChanged)
    Q_PROPERTY(QString fullName MEMBER _fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString specialization MEMBER _specialization NOTIFY fieldsChanged)
    Q_PROPERTY(QString qualification MEMBER _qualification NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER _email NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    /// Whether the dialog is shown; the page clears it when the dialog closes.
    Q_PROPERTY(bool shown MEMBER _shown NOTIFY shownChanged)

public:
    explicit DoctorDialogForm(QObject *parent = nullptr);

    void setContainer(ProviderContainer *container) { _container = container; }
    void start(std::optional<Doctor> existing);

    [[nodiscard]] bool editing() const { return _existing.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString nameError() const { return _nameError; }
    [[nodiscard]] QString errorText() const { return _errorText; }
    [[nodiscard]] bool saving() const { return _saving; }
    [[nodiscard]] bool shown() const { return _shown; }

    /// The doctor the texts describe, as it would be saved now.
    [[nodiscard]] Doctor doctor() const;

    Q_INVOKABLE void save();

Q_SIGNALS:
    void fieldsChanged();
    void stateChanged();
    void shownChanged();
    void closeRequested();

private:
    QCoro::Task<void> _save();

    QPointer<ProviderContainer> _container;
    std::optional<Doctor> _existing;
    QString _newId;
    QString _fullName, _specialization, _qualification, _phone, _email;
    QString _nameError;
    QString _errorText;
    bool _saving = false;
    bool _shown = false;
};

} // namespace tovira
