#pragma once

#include "features/medicines/providers/medicine_list_model.h"
#include "features/medicines/screens/medicine_dialog_form.h"
#include "features/shared/screens/record_page_view.h"

#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The medicines page: the live catalogue with its counts, the confirmed switch of a medicine
/// on or off, and the add/edit dialog's form.
class MedicineManagementView : public tovira::SwitchableRecordPageView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::MedicineListModel *medicines READ medicines CONSTANT)
    Q_PROPERTY(tovira::MedicineDialogForm *dialog READ dialog CONSTANT)

public:
    explicit MedicineManagementView(QObject *parent = nullptr);

    [[nodiscard]] MedicineListModel *medicines() { return &_medicines; }
    [[nodiscard]] MedicineDialogForm *dialog() { return &_dialog; }

private:
    MedicineListModel _medicines;
    MedicineDialogForm _dialog;
};

} // namespace tovira
