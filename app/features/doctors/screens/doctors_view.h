#pragma once

#include "features/doctors/providers/doctor_list_model.h"
#include "features/doctors/screens/doctor_dialog_form.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace tovira {

class ProviderContainer;

/// The doctors page: the live list of doctors with its counts, the refresh, the back action, the
/// confirmed switch of a doctor on or off, and the add/edit dialog's form.
class DoctorsView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovira::DoctorListModel *doctors READ doctors CONSTANT)
    Q_PROPERTY(tovira::DoctorDialogForm *dialog READ dialog CONSTANT)
    Q_PROPERTY(int total READ total NOTIFY countsChanged)
    Q_PROPERTY(int active READ active NOTIFY countsChanged)
    Q_PROPERTY(int disabled READ disabled NOTIFY countsChanged)
    /// "Failed to load doctors: <why>" while the catalogue cannot be read; else empty.
    Q_PROPERTY(QString failureText READ failureText NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)

public:
    explicit DoctorsView(QObject *parent = nullptr);

    [[nodiscard]] DoctorListModel *doctors() { return &_doctors; }
    [[nodiscard]] DoctorDialogForm *dialog() { return &_dialog; }
    [[nodiscard]] int total() const { return _doctors.rowCount(); }
    [[nodiscard]] int active() const;
    [[nodiscard]] int disabled() const { return total() - active(); }
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] bool loading() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();
    Q_INVOKABLE void openAdd();
    Q_INVOKABLE void openEdit(int row);
    /// Asks whether to disable (or enable) the doctor of that row, then switches it.
    Q_INVOKABLE void confirmToggleActive(int row);

Q_SIGNALS:
    void countsChanged();
    void statusChanged();
    /// The add/edit dialog is to be shown with the form as it now stands.
    void dialogRequested();

private:
    QCoro::Task<void> _confirmToggleActive(Doctor doctor);

    QPointer<ProviderContainer> _container;
    DoctorListModel _doctors;
    DoctorDialogForm _dialog;
};

} // namespace tovira
