/*
 * Holds the entries of the create dialog and turns them into a pending invoice. start() has to run
 * before each use: it makes the invoice id that the lines carry and reads the repository and
 * clinic that the patient search needs. Typing and picking keep _searchText and _selected in step,
 * so text typed after a pick drops the pick. addItem() checks the typed line and moves it into
 * _lines, from which the rows, the total and the saved invoice are built. Failed checks report
 * through _setError() and leave the entries alone.
 */
#include "features/billing/screens/create_invoice_form.h"

#include "core/theme/snack_bar_queue.h"
#include "core/utils/clock.h"
#include "core/utils/column_limits.h"
#include "core/utils/format_pkr.h"
#include "core/utils/trimmed_text.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/providers/invoice_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "models/invoice.h"

#include <QUuid>
#include <QVariantMap>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

// Shared by the rows, the total text and the sum over earlier lines in addItem(), so they agree: 3
// at 250.5 gives 751.5 in each.
double lineAmount(const InvoiceItem &item)
{
    return double(item.fields().quantity) * item.fields().unitPrice;
}

} // namespace

CreateInvoiceForm::CreateInvoiceForm(QObject *parent)
    : RecordDialogForm(parent)
{
    // searching() reads straight from the picker, so the picker's signal has to be passed on for
    // bindings to this form to update.
    connect(&_picker, &PatientPicker::searchingChanged, this, &CreateInvoiceForm::searchingChanged);
}

void CreateInvoiceForm::start()
{
    // The id is made before the invoice exists because each added line already stores it as its
    // invoiceId.
    _invoiceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (container()) {
        _patients = container()->read(patientRepositoryProvider);
        _clinicId = container()->read(currentClinicIdProvider);
    }
    _searchText.clear();
    _picker.clear(); // an answer still on its way belongs to an earlier opening
    _selected.reset();
    _diagnosis.clear();
    _notes.clear();
    _itemName.clear();
    _quantity = u"1"_s;
    _unitPrice.clear();
    _lines.clear();
    // The signals wait until every field is reset, so a binding that reads several of them does
    // not see old and new entries mixed.
    Q_EMIT searchTextChanged();
    Q_EMIT selectionChanged();
    Q_EMIT fieldsChanged();
    Q_EMIT linesChanged();
    open();
}

void CreateInvoiceForm::setSearchText(const QString &text)
{
    // Also covers a bound text field that writes back the name selectResult() has just set:
    // without this return, that echo would drop the chosen patient and start a new search.
    if (text == _searchText)
        return;
    _searchText = text;
    Q_EMIT searchTextChanged();
    if (_selected) {
        _selected.reset();
        Q_EMIT selectionChanged();
    }
    _picker.search(_patients, text, _clinicId);
}

QString CreateInvoiceForm::noPatientMessage()
{
    return u"Please select a patient from the search results."_s;
}

void CreateInvoiceForm::_setError(const QString &text)
{
    _errorText = text;
    Q_EMIT stateChanged();
}

void CreateInvoiceForm::selectResult(int row)
{
    const Patient *chosen = _picker.patientAt(row);
    if (!chosen)
        return;
    // Copied before the picker is cleared, because chosen points into the picker's results.
    const Patient patient = *chosen;
    _searchText = patient->fullName;
    _selected = patient;
    _picker.clear();
    Q_EMIT searchTextChanged();
    Q_EMIT selectionChanged();
    // The message asked for a patient; one is picked now.
    if (_errorText == noPatientMessage())
        _setError({});
}

// Checks the name, then the quantity, then the price, and stops at the first failure with the
// typed text untouched. Only a line that passes all three is appended, after which the entry
// fields are reset for the next one.
void CreateInvoiceForm::addItem()
{
    const QString name = _itemName.trimmed();
    if (name.isEmpty()) {
        _setError(u"Item name is required."_s);
        return;
    }
    // A whole number past the backend's integer column counts as no whole number.
    const qint64 quantity = ColumnLimits::wholeNumber(_quantity).value_or(0);
    if (quantity < 1) {
        _setError(u"Quantity must be at least 1."_s);
        return;
    }
    // "NaN", "inf" and prices past the money column are no price; neither is a line or an
    // invoice total the column cannot hold, which would never synchronise.
    const std::optional<double> unitPrice = ColumnLimits::money(_unitPrice);
    // The invoice total as it would be with this line: 2 at 300 beside an earlier line of 500
    // gives 1100. A missing price counts as 0 here and is refused by the next check.
    double total = double(quantity) * unitPrice.value_or(0);
    for (const InvoiceItem &item : std::as_const(_lines))
        total += lineAmount(item);
    // The test for a missing price has to come first, since the later ones dereference it.
    if (!unitPrice || *unitPrice < 0 || !ColumnLimits::holdsMoney(double(quantity) * *unitPrice)
        || !ColumnLimits::holdsMoney(total)) {
        // Text that is no number and a negative price get the message alone.
        QString reason;
        if (unitPrice && *unitPrice >= 0)
            reason = u"a total of at most "_s + ColumnLimits::moneyMaxText();
        else if (_unitPrice.trimmed().toDouble() >= 0)
            reason = ColumnLimits::moneyRefusal(_unitPrice);
        _setError(reason.isEmpty() ? u"Enter a valid unit price."_s
                                   : u"Enter a valid unit price ("_s + reason + u")."_s);
        return;
    }
    _lines.append(InvoiceItem({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .invoiceId = _invoiceId,
        .itemName = name,
        .quantity = quantity,
        .unitPrice = *unitPrice,
        .createdAt = clock().now() }));
    _itemName.clear();
    _unitPrice.clear();
    _quantity = u"1"_s;
    Q_EMIT fieldsChanged();
    Q_EMIT linesChanged();
    _setError({});
}

void CreateInvoiceForm::removeLine(int index)
{
    // An index outside the list, such as one from a row already removed, changes nothing;
    // removeAt() needs a valid one.
    if (index < 0 || index >= _lines.size())
        return;
    _lines.removeAt(index);
    Q_EMIT linesChanged();
}

QVariantList CreateInvoiceForm::lineRows() const
{
    QVariantList rows;
    for (const InvoiceItem &item : _lines) {
        rows.append(QVariantMap {
            { u"label"_s,
                QString(item.fields().itemName + u" × "_s + QString::number(item.fields().quantity)) },
            { u"amount"_s, formatPkr(lineAmount(item)) } });
    }
    return rows;
}

QString CreateInvoiceForm::totalText() const
{
    double total = 0;
    for (const InvoiceItem &item : _lines)
        total += lineAmount(item);
    return formatPkr(total);
}

void CreateInvoiceForm::save()
{
    // A second press during a save must not start another create with the same invoice id.
    if (_saving)
        return;
    _save();
}

QCoro::Task<void> CreateInvoiceForm::_save()
{
    // The patient is checked before the lines, so with both missing the message asks for the
    // patient first.
    if (!_selected) {
        _setError(noPatientMessage());
        co_return;
    }
    if (_lines.isEmpty()) {
        _setError(u"Add at least one item before saving."_s);
        co_return;
    }
    if (!container())
        co_return;
    _setError({});
    // One clock reading serves both times, so a new invoice has equal createdAt and updatedAt.
    const DateTime now = clock().now();
    Invoice invoice({ .id = _invoiceId,
        .patientId = _selected->fields().id,
        .patientName = _selected->fields().fullName,
        .createdAt = now,
        .updatedAt = now,
        .totalAmount = 0,
        .status = u"pending"_s,
        .notes = trimmedTextOrNone(_notes),
        .diagnosis = trimmedTextOrNone(_diagnosis),
        .items = _lines });
    const std::shared_ptr<InvoiceNotifier> notifier = container()->read(invoiceActionProvider);
    // The lambda holds the notifier and the invoice by value, so the create does not depend on the
    // form's fields once it has begun.
    auto saving = awaitSave([notifier, invoice] { return notifier->create(invoice); }, notifier,
        u"Invoice created for "_s + _selected->fields().fullName + u"."_s);
    co_await std::move(saving);
}

} // namespace tovira
