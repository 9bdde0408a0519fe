/*
 * Turns a prescription into editable rows and those back into one batch of dispensings.
 * setPrescription keeps the lines that name a medicine and suggests a quantity for each;
 * _buildRows joins them with the latest medicine list to show the stock. Typed text lives in
 * _quantities under the line's id and so survives a rebuild. dispenseLines checks all of that text
 * first, then builds the batch and awaits the holder that writes it.
 */
#include "features/pharmacy/screens/dispense_prescription_form.h"

#include "core/theme/snack_bar_queue.h"
#include "core/utils/column_limits.h"
#include "core/utils/date_time.h"
#include "features/auth/providers/auth_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/pharmacy/providers/pharmacy_providers.h"
#include "features/pharmacy/screens/dispense_quantity.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/shell_service_providers.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

DispensePrescriptionForm::DispensePrescriptionForm(QObject *parent)
    : HolderStateForm(parent)
{
}

void DispensePrescriptionForm::bindContainer(ProviderContainer *container)
{
    if (!container)
        return;
    // No reset: an error of an earlier dispensing shows until the next one starts.
    followState(*container, dispenseFormProvider, [this](const DispenseFormState &state) {
        showHolderState(state);
        _buildRows();
    });
    followValue(*container, allMedicinesProvider, [this](const AsyncValue<QList<Medicine>> &medicines) {
        // While the list is loading or has failed without a value, the last known medicines stay,
        // and with them the stock in the rows.
        if (medicines.hasValue()) {
            _medicines = medicines.value();
            _buildRows();
        }
    });
}

QVariant DispensePrescriptionForm::prescriptionValue() const
{
    return QVariant::fromValue(_prescription);
}

void DispensePrescriptionForm::setPrescription(const QVariant &prescription)
{
    // A variant that holds no prescription counts as an empty one, which leaves no rows.
    _prescription
        = prescription.canConvert<Prescription>() ? prescription.value<Prescription>() : Prescription();
    _linked.clear();
    _quantities.clear();
    for (const PrescriptionItem &line : _prescription->items) {
        // A missing and an empty medicine id both mean free text. _buildRows and dispenseLines
        // read the id of linked lines without a check and rely on this filter.
        if (line->medicineId.value_or(QString()).isEmpty())
            continue;
        _linked.append(line);
        _quantities.insert(line->id, QString::number(suggestDispenseQty(line)));
    }
    _buildRows();
}

int DispensePrescriptionForm::freeTextCount() const
{
    // Five lines of which three are linked give 2.
    return int(_prescription->items.size() - _linked.size());
}

QString DispensePrescriptionForm::intro() const
{
    return _rows.isEmpty()
        ? u"None of this prescription's lines are linked to a catalog medicine, so stock can't "
          u"be deducted automatically. Use the Pharmacy → Dispense screen instead."_s
        : u"Check the quantities, then dispense. Each medicine's stock is reduced by the amount "
          u"below."_s;
}

QString DispensePrescriptionForm::freeTextNote() const
{
    const int count = freeTextCount();
    return count > 0 ? u"%1 free-text line(s) skipped — not in the medicine catalog."_s.arg(count)
                     : QString();
}

void DispensePrescriptionForm::_buildRows()
{
    _rows.clear();
    for (const PrescriptionItem &line : _linked) {
        QString title = line->medicineNameSnapshot;
        if (!line->strengthSnapshot.value_or(QString()).isEmpty())
            title += u" ("_s + *line->strengthSnapshot + u')';
        // The pointer leads into _medicines and is used only within this pass of the loop. It
        // stays null for a medicine the list does not hold, or while no list has arrived, and the
        // row then reads "Not in catalog".
        const Medicine *medicine = nullptr;
        for (const Medicine &candidate : _medicines) {
            if (candidate->id == *line->medicineId) {
                medicine = &candidate;
                break;
            }
        }
        QString status = u"Not in catalog"_s;
        bool warning = false;
        if (medicine) {
            status = u"In stock: "_s + QString::number(medicine->fields().stockQuantity);
            if (!medicine->fields().unit.value_or(QString()).isEmpty())
                status += u' ' + *medicine->fields().unit;
            // With 5 in stock, a quantity of 8 gives the warning and a quantity of 5 does not. The
            // warning only informs; dispenseLines does not check the stock.
            warning = medicine->fields().stockQuantity < typedQuantity(_quantities.value(line->id));
            if (warning)
                status += u"  — will drop to 0"_s;
        }
        _rows.append(QVariantMap { { u"lineId"_s, line->id }, { u"title"_s, title }, { u"status"_s, status },
            { u"warning"_s, warning }, { u"quantity"_s, _quantities.value(line->id) } });
    }
    Q_EMIT rowsChanged();
}

void DispensePrescriptionForm::setQuantity(const QString &lineId, const QString &text)
{
    // Ids without a linked line are ignored, so the map holds no quantity that has no row.
    if (_quantities.contains(lineId))
        _quantities.insert(lineId, text);
}

void DispensePrescriptionForm::dispense()
{
    // A QCoro task starts at once and runs on after its handle is gone, so dropping it here does
    // not cancel the dispensing.
    auto dispensing = dispenseLines();
    Q_UNUSED(dispensing)
}

QCoro::Task<bool> DispensePrescriptionForm::dispenseLines()
{
    // The dialog may be closed and this form deleted during the wait below; the pointer then turns
    // null.
    QPointer<DispensePrescriptionForm> self(this);
    if (!container())
        co_return false;
    // The whole batch shares one time.
    const DateTime now = clock().now();
    const SignedInProfile &profile = container()->read(signedInProfileProvider);
    // Without a profile the dispensings are still built, with nobody named as the dispenser.
    const std::optional<UserProfile> user = profile ? profile() : std::nullopt;
    SnackBarQueue *snackBar = &service(snackBarProvider);
    // A quantity the backend cannot hold would be skipped like 0 and its line silently left out.
    for (const PrescriptionItem &line : std::as_const(_linked)) {
        // All lines are checked before the first dispensing is built, so one bad quantity stops
        // the whole batch.
        if (ColumnLimits::pastIntegerColumn(_quantities.value(line->id))) {
            snackBar->show(u"Enter a valid quantity."_s);
            co_return false;
        }
    }
    QList<MedicineDispense> dispenses;
    for (const PrescriptionItem &line : _linked) {
        const qint64 quantity = typedQuantity(_quantities.value(line->id));
        // A quantity of 0 is the way to leave out a single line while the others are dispensed.
        if (quantity <= 0)
            continue;
        dispenses.append(MedicineDispense({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
            .prescriptionItemId = line->id,
            .medicineId = *line->medicineId,
            .medicineNameSnapshot = line->medicineNameSnapshot,
            .quantityDispensed = quantity,
            .dispensedAt = now,
            .dispensedBy = user ? std::optional<QString>(user->fields().id) : std::nullopt,
            .createdAt = now }));
    }
    if (dispenses.isEmpty()) {
        snackBar->show(u"Set a quantity above 0 for at least one medicine."_s);
        co_return false;
    }
    // Counted now, because the list is moved away in the next step and the message needs the
    // number later.
    const qsizetype count = dispenses.size();
    auto writing = container()->read(dispenseFormProvider)->dispenseBatch(std::move(dispenses));
    const bool ok = co_await std::move(writing);
    // If the form is gone, the caller still gets the true result, but no signal or message
    // follows. A failure shows nothing here, as its text reaches the form through the holder's
    // state.
    if (!ok || !self)
        co_return ok;
    // Receivers may close the dialog on this signal, so only local variables are used after it.
    Q_EMIT self->done();
    snackBar->show(u"%1 medicine(s) dispensed — stock updated."_s.arg(count));
    co_return true;
}

} // namespace tovira
