#pragma once

#include "features/shared/screens/record_edit_form.h"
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
class DoctorDialogForm : public tovira::RecordEditForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the doctors page.")
    Q_PROPERTY(QString fullName MEMBER _fullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString specialization MEMBER _specialization NOTIFY fieldsChanged)
    Q_PROPERTY(QString qualification MEMBER _qualification NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER _phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER _email NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)

public:
    explicit DoctorDialogForm(QObject *parent = nullptr);

    void start(std::optional<Doctor> existing);

    [[nodiscard]] QString nameError() const { return _nameError; }

    /// The doctor the texts describe, as it would be saved now.
    [[nodiscard]] Doctor doctor() const;

private:
    bool checkFields() override;
    QCoro::Task<void> submit(ProviderContainer &container) override;

    std::optional<Doctor> _existing;
    QString _fullName, _specialization, _qualification, _phone, _email;
    QString _nameError;
};

} // namespace tovira
