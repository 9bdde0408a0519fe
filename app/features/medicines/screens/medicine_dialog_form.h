#pragma once

#include "features/shared/screens/record_edit_form.h"
#include "models/medicine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tovira {

class ProviderContainer;

/// The add/edit medicine dialog: its texts, the name check, and the save through the
/// medicine state holder. Each opening starts from the medicine (or empty, with a new id).
class MedicineDialogForm : public tovira::RecordEditForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the medicines page.")
    Q_PROPERTY(QString name MEMBER _name NOTIFY fieldsChanged)
    Q_PROPERTY(QString genericName MEMBER _genericName NOTIFY fieldsChanged)
    Q_PROPERTY(QString strength MEMBER _strength NOTIFY fieldsChanged)
    Q_PROPERTY(QString dosageForm MEMBER _dosageForm NOTIFY fieldsChanged)
    Q_PROPERTY(QString manufacturer MEMBER _manufacturer NOTIFY fieldsChanged)
    Q_PROPERTY(QString instructions MEMBER _instructions NOTIFY fieldsChanged)
    Q_PROPERTY(QString stock MEMBER _stock NOTIFY fieldsChanged)
    Q_PROPERTY(QString unit MEMBER _unit NOTIFY fieldsChanged)
    Q_PROPERTY(QString threshold MEMBER _threshold NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)

public:
    explicit MedicineDialogForm(QObject *parent = nullptr);

    /// Starts afresh: empty for a new medicine, else from the medicine's stored values.
    void start(std::optional<Medicine> existing);

    [[nodiscard]] QString nameError() const { return _nameError; }

    /// The medicine the texts describe, as it would be saved now.
    [[nodiscard]] Medicine medicine() const;

private:
    /// The name, then the whole numbers the backend can hold.
    bool checkFields() override;
    QCoro::Task<void> submit(ProviderContainer &container) override;

    std::optional<Medicine> _existing;
    QString _name, _genericName, _strength, _dosageForm, _manufacturer, _instructions, _stock, _unit,
        _threshold;
    QString _nameError;
};

} // namespace tovira
