#pragma once

#include "features/medicines/providers/medicine_list_model.h"
#include "features/medicines/screens/medicine_dialog_form.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace tovira {

class ProviderContainer;

/// The medicines page: the live catalogue with its counts, the refresh, the back action, the
/// confirmed switch of a medicine on or off, and the add/edit dialog's form.
class MedicineManagementView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::MedicineListModel *medicines READ medicines CONSTANT)
    Q_PROPERTY(tovira::MedicineDialogForm *dialog READ dialog CONSTANT)
    Q_PROPERTY(int total READ total NOTIFY countsChanged)
    Q_PROPERTY(int active READ active NOTIFY countsChanged)
    Q_PROPERTY(int disabled READ disabled NOTIFY countsChanged)
    /// "Failed to load medicines: <why>" while the catalogue cannot be read; else empty.
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)

public:
    explicit MedicineManagementView(QObject *parent = nullptr);

    [[nodiscard]] MedicineListModel *medicines() { return &_medicines; }
    [[nodiscard]] MedicineDialogForm *dialog() { return &_dialog; }
    [[nodiscard]] int total() const { return _medicines.rowCount(); }
    [[nodiscard]] int active() const;
    [[nodiscard]] int disabled() const { return total() - active(); }
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] bool loading() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openEdit(int row);
    /// Asks whether to disable (or enable) the medicine of that row, then switches it.
    Q_INVOKABLE void confirmToggleActive(int row);

Q_SIGNALS:
    void countsChanged();
    void statusChanged();
    /// The add/edit dialog is to be shown with the form as it now stands.
    void dialogRequested();

private:
    QCoro::Task<void> _confirmToggleActive(Medicine medicine);

    QPointer<ProviderContainer> _container;
    MedicineListModel _medicines;
    MedicineDialogForm _dialog;
};

} // namespace tovira
