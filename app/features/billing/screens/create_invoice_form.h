#pragma once

#include "features/patients/providers/patient_picker.h"
#include "features/shared/screens/record_dialog_form.h"
#include "models/invoice_item.h"
#include "models/patient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tovira {

class PatientRepository;
class ProviderContainer;

/// The create-invoice dialog: the patient search and choice, the item lines, the checks and
/// the create through the invoice state holder. Each opening starts empty with a new invoice id.
// The base in full: the QML type registrar finds a base only by its qualified name.
class CreateInvoiceForm : public tovira::RecordDialogForm
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the billing page.")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(tovira::PatientListModel *results READ results CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    /// The chosen patient's full name; empty while none is chosen.
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    Q_PROPERTY(QString diagnosis MEMBER _diagnosis NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes MEMBER _notes NOTIFY fieldsChanged)
    Q_PROPERTY(QString itemName MEMBER _itemName NOTIFY fieldsChanged)
    Q_PROPERTY(QString quantity MEMBER _quantity NOTIFY fieldsChanged)
    Q_PROPERTY(QString unitPrice MEMBER _unitPrice NOTIFY fieldsChanged)
    /// Each line as a map of "label" (name × quantity) and "amount" (the line's money).
    Q_PROPERTY(QVariantList lines READ lineRows NOTIFY linesChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY linesChanged)

public:
    explicit CreateInvoiceForm(QObject *parent = nullptr);

    /// Starts empty with a new invoice id; reads the patient repository and clinic once.
    void start();

    [[nodiscard]] QString searchText() const { return _searchText; }
    /// Forgets the chosen patient, then searches for the new text.
    void setSearchText(const QString &text);
    [[nodiscard]] PatientListModel *results() { return _picker.results(); }
    [[nodiscard]] bool searching() const { return _picker.searching(); }
    [[nodiscard]] QString selectedName() const
    {
        return _selected ? _selected->fields().fullName : QString();
    }
    [[nodiscard]] const QList<InvoiceItem> &lines() const { return _lines; }
    [[nodiscard]] QVariantList lineRows() const;
    [[nodiscard]] QString totalText() const;
    [[nodiscard]] QString invoiceId() const { return _invoiceId; }

    /// The message of a save without a chosen patient.
    [[nodiscard]] static QString noPatientMessage();
    /// Chooses the patient of a result row: its name goes into the search field, and a message
    /// that asked for a patient goes.
    Q_INVOKABLE void selectResult(int row);
    /// Checks the entered line and appends it.
    Q_INVOKABLE void addItem();
    Q_INVOKABLE void removeLine(int index);
    Q_INVOKABLE void save();

Q_SIGNALS:
    void searchTextChanged();
    void searchingChanged();
    void selectionChanged();
    void fieldsChanged();
    void linesChanged();

private:
    QCoro::Task<void> _save();
    void _setError(const QString &text);

    std::shared_ptr<PatientRepository> _patients;
    std::optional<QString> _clinicId;
    QString _invoiceId;
    QString _searchText;
    PatientPicker _picker;
    std::optional<Patient> _selected;
    QString _diagnosis, _notes, _itemName, _quantity, _unitPrice;
    QList<InvoiceItem> _lines;
};

} // namespace tovira
