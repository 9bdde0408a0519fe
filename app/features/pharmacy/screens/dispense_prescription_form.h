#pragma once

#include "features/shared/screens/holder_state_form.h"
#include "models/medicine.h"
#include "models/prescription.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace tovira {

/// The dispense-prescription dialog's form: one quantity per catalogue line of a saved
/// prescription, the stock of each, and the batch dispensing that deducts them.
class DispensePrescriptionForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant prescription READ prescriptionValue WRITE setPrescription NOTIFY rowsChanged)
    /// One map per linked line: "lineId", "title", "status", "warning" (bool), "quantity".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    /// The dialog's first line: how to go on, or why stock cannot be deducted here.
    Q_PROPERTY(QString intro READ intro NOTIFY rowsChanged)
    Q_PROPERTY(int freeTextCount READ freeTextCount NOTIFY rowsChanged)
    Q_PROPERTY(QString freeTextNote READ freeTextNote NOTIFY rowsChanged)

public:
    explicit DispensePrescriptionForm(QObject *parent = nullptr);

    [[nodiscard]] QVariant prescriptionValue() const;
    void setPrescription(const QVariant &prescription);
    [[nodiscard]] QVariantList rows() const { return _rows; }
    [[nodiscard]] QString intro() const;
    [[nodiscard]] int freeTextCount() const;
    [[nodiscard]] QString freeTextNote() const;

    /// A typed quantity; the rows are not rebuilt by it.
    Q_INVOKABLE void setQuantity(const QString &lineId, const QString &text);
    [[nodiscard]] Q_INVOKABLE QString quantity(const QString &lineId) const
    {
        return _quantities.value(lineId);
    }
    /// Dispenses every line with a quantity above 0; `done` follows a success.
    Q_INVOKABLE void dispense();
    QCoro::Task<bool> dispenseLines();

Q_SIGNALS:
    void rowsChanged();
    /// The dispensing succeeded: the dialog closes with yes.
    void done();

private:
    void bindContainer(ProviderContainer *container) override;
    void _buildRows();

    Prescription _prescription;
    QList<PrescriptionItem> _linked;
    QHash<QString, QString> _quantities;
    QList<Medicine> _medicines;
    QVariantList _rows;
};

} // namespace tovira
