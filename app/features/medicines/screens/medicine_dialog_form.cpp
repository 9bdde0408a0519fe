#include "features/medicines/screens/medicine_dialog_form.h"

#include "core/utils/clock.h"
#include "core/utils/column_limits.h"
#include "core/utils/trimmed_text.h"
#include "features/medicines/providers/medicine_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

/// A number typed that would not be stored as typed: one past the backend's integer column, or
/// one with a fraction ("12.5", "0.001"), which reading it as a whole number would make 0 or none.
bool notStoredAsTyped(const QString &text)
{
    return ColumnLimits::pastIntegerColumn(text) || ColumnLimits::decimalNotWhole(text);
}

/// What the number fields would store other than typed, as the dialog's error.
QString numberError(const QString &stock, const QString &threshold)
{
    if (notStoredAsTyped(stock))
        return u"Enter a valid stock quantity."_s;
    if (notStoredAsTyped(threshold))
        return u"Enter a valid low stock threshold."_s;
    return {};
}

} // namespace

MedicineDialogForm::MedicineDialogForm(QObject *parent)
    : RecordEditForm(u"Medicine"_s, parent)
{
}

void MedicineDialogForm::start(std::optional<Medicine> existing)
{
    _existing = std::move(existing);
    const Medicine::Fields f = _existing ? _existing->fields() : Medicine::Fields {};
    _name = _existing ? f.medicineName : QString();
    _genericName = f.genericName.value_or(QString());
    _strength = f.strength.value_or(QString());
    _dosageForm = f.dosageForm.value_or(QString());
    _manufacturer = f.manufacturer.value_or(QString());
    _instructions = f.instructions.value_or(QString());
    _unit = f.unit.value_or(QString());
    _stock = QString::number(_existing ? f.stockQuantity : 0);
    _threshold = f.lowStockThreshold ? QString::number(*f.lowStockThreshold) : QString();
    _nameError.clear();
    openFor(_existing.has_value());
}

Medicine MedicineDialogForm::medicine() const
{
    const DateTime now = clock().now();
    const QString threshold = _threshold.trimmed();
    return Medicine({ .id = _existing ? _existing->fields().id : newId(),
        .medicineName = _name.trimmed(),
        .genericName = trimmedTextOrNone(_genericName),
        .strength = trimmedTextOrNone(_strength),
        .dosageForm = trimmedTextOrNone(_dosageForm),
        .manufacturer = trimmedTextOrNone(_manufacturer),
        .instructions = trimmedTextOrNone(_instructions),
        .isActive = _existing ? _existing->fields().isActive : true,
        .stockQuantity = ColumnLimits::wholeNumber(_stock).value_or(0),
        .lowStockThreshold = threshold.isEmpty() ? std::nullopt : ColumnLimits::wholeNumber(threshold),
        .unit = trimmedTextOrNone(_unit),
        .createdAt = _existing ? _existing->fields().createdAt : now,
        .updatedAt = now });
}

bool MedicineDialogForm::checkFields()
{
    _nameError = _name.trimmed().isEmpty() ? u"Medicine name is required"_s : QString();
    if (!_nameError.isEmpty())
        return false;
    // Letters still read as described (stock 0, no threshold); a whole number the backend
    // cannot hold would never synchronise, and a fraction would quietly become 0 or none.
    const QString numbers = numberError(_stock, _threshold);
    if (!numbers.isEmpty())
        _errorText = numbers;
    return numbers.isEmpty();
}

QCoro::Task<void> MedicineDialogForm::submit(ProviderContainer &container)
{
    return saveThrough(container.read(medicineFormProvider), &MedicineNotifier::createMedicine,
        &MedicineNotifier::updateMedicine, medicine());
}

} // namespace tovira
