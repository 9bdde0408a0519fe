#pragma once

#include "features/doctors/providers/doctor_list_model.h"
#include "features/doctors/screens/doctor_dialog_form.h"
#include "features/shared/screens/record_page_view.h"

#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The doctors page: the live list of doctors with its counts, the confirmed switch of a doctor
/// on or off, and the add/edit dialog's form.
class DoctorsView : public tovira::SwitchableRecordPageView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::DoctorListModel *doctors READ doctors CONSTANT)
    Q_PROPERTY(tovira::DoctorDialogForm *dialog READ dialog CONSTANT)

public:
    explicit DoctorsView(QObject *parent = nullptr);

    [[nodiscard]] DoctorListModel *doctors() { return &_doctors; }
    [[nodiscard]] DoctorDialogForm *dialog() { return &_dialog; }

private:
    DoctorListModel _doctors;
    DoctorDialogForm _dialog;
};

} // namespace tovira
