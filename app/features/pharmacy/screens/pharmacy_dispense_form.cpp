/*
 * Runs the dispensing page from search to stored record. Binding a container resets the dispense
 * holder, follows its state, binds the recent dispensings and starts the first search; each
 * changed search text then binds the results list anew. A picked row is copied into _selected, so
 * the choice does not depend on the list still holding it. dispenseSelected checks the input, asks
 * when stock is short, writes through the holder and clears the form only after success.
 */
#include "features/pharmacy/screens/pharmacy_dispense_form.h"

#include "core/theme/dialog_host.h"
#include "core/theme/snack_bar_queue.h"
#include "core/utils/date_time.h"
#include "core/utils/notifying_setter.h"
#include "features/auth/providers/auth_providers.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/pharmacy/providers/pharmacy_providers.h"
#include "features/pharmacy/screens/dispense_quantity.h"
#include "platform/providers/action_notifier.h"
#include "platform/providers/shell_service_providers.h"

#include <QLocale>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

PharmacyDispenseForm::PharmacyDispenseForm(QObject *parent)
    : HolderStateForm(parent)
{
    // The messages for both lists are worked out on each read, not stored, so a status or count
    // change in either list has to reach their shared notify signal or the page would keep an old
    // text.
    for (RecordListModel *list : std::initializer_list<RecordListModel *> { &_results, &_recent }) {
        connect(list, &RecordListModel::statusChanged, this, &PharmacyDispenseForm::listsChanged);
        connect(list, &RecordListModel::countChanged, this, &PharmacyDispenseForm::listsChanged);
    }
}

QString PharmacyDispenseForm::searchMessage() const
{
    if (_results.loading())
        return {};
    if (searchFailed())
        return u"Failed to search: "_s + _results.errorMessage();
    // The count is looked at last, so a search that is still running or has failed is not reported
    // as finding nothing.
    return _results.count() == 0 ? u"No medicines found."_s : QString();
}

QString PharmacyDispenseForm::recentFailure() const
{
    const QString failure = _recent.errorMessage();
    return failure.isEmpty() ? QString() : u"Failed to load dispense history: "_s + failure;
}

void PharmacyDispenseForm::bindContainer(ProviderContainer *container)
{
    if (!container)
        return;
    // The reset comes before following, so the form starts from the holder's reset state and not
    // from the outcome of an earlier dispensing.
    container->read(dispenseFormProvider)->reset();
    followState(*container, dispenseFormProvider, [this](const DispenseFormState &state) {
        showHolderState(state);
    });
    bindListModel(*container, recentDispensesProvider, &_recent);
    _search();
}

void PharmacyDispenseForm::setSearchText(const QString &text)
{
    if (text == _searchText)
        return;
    _searchText = text;
    Q_EMIT searchTextChanged();
    _search();
}

void PharmacyDispenseForm::_search()
{
    // Without a container this does nothing; a text set that early is used by the search that
    // bindContainer starts.
    if (container())
        bindListModel(*container(), medicineSearchProvider(_searchText), &_results);
}

void PharmacyDispenseForm::setQuantityText(const QString &text)
{
    setNotifying(this, _quantityText, text, &PharmacyDispenseForm::quantityTextChanged);
}

QString PharmacyDispenseForm::selectedText() const
{
    if (!_selected)
        return {};
    return u"Selected: %1 (%2 in stock)"_s.arg(_selected->displayName())
        .arg(_selected->fields().stockQuantity);
}

void PharmacyDispenseForm::selectMedicine(int row)
{
    // A row outside the current results is ignored and the earlier selection stays.
    if (row < 0 || row >= _results.records().size())
        return;
    _selected = _results.records().at(row);
    Q_EMIT selectionChanged();
}

void PharmacyDispenseForm::dispense()
{
    // The task is dropped on purpose: a QCoro task starts at once and runs on after its Task
    // object is gone.
    auto dispensing = dispenseSelected();
    Q_UNUSED(dispensing)
}

QCoro::Task<void> PharmacyDispenseForm::dispenseSelected()
{
    // Turns null if the form is destroyed during a wait, so it is tested after each co_await
    // before members are used again.
    QPointer<PharmacyDispenseForm> self(this);
    SnackBarQueue &snackBar = service(snackBarProvider);
    if (!_selected) {
        snackBar.show(u"Select a medicine first."_s);
        co_return;
    }
    // Text that is no whole number comes back as 0, so the one test below covers bad text, zero
    // and negative numbers.
    const qint64 quantity = typedQuantity(_quantityText);
    if (quantity <= 0) {
        snackBar.show(u"Enter a valid quantity."_s);
        co_return;
    }
    // A copy, because the selection can change while the dialog or the write is pending; the
    // record and the closing message must name the medicine that was checked here.
    const Medicine medicine = *_selected;
    // With 3 in stock, typing 3 goes straight on, while typing 5 asks first. Agreeing records the
    // full 5, not the 3 on hand.
    if (quantity > medicine->stockQuantity) {
        const QString unit = medicine->unit.value_or(QString()).isEmpty() ? u"unit(s)"_s : *medicine->unit;
        auto asking
            = service(dialogHostProvider)
                  .confirm(u"Stock will go negative"_s,
                      u"Only %1 %2 of %3 are on record, but %4 is being dispensed. Stock will be recorded as 0. Continue?"_s
                          .arg(medicine->stockQuantity)
                          .arg(unit, medicine->medicineName)
                          .arg(quantity),
                      u"Dispense anyway"_s);
        const bool go = co_await std::move(asking);
        if (!go || !self)
            co_return;
    }
    if (!container())
        co_return;
    // Read once, so dispensedAt and createdAt of the record are equal.
    const DateTime now = clock().now();
    const SignedInProfile &profile = container()->read(signedInProfileProvider);
    // With nobody signed in the record is still written, with dispensedBy left empty.
    const std::optional<UserProfile> user = profile ? profile() : std::nullopt;
    MedicineDispense record({ .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .medicineId = medicine->id,
        .medicineNameSnapshot = medicine->medicineName,
        .quantityDispensed = quantity,
        .dispensedAt = now,
        .dispensedBy = user ? std::optional<QString>(user->fields().id) : std::nullopt,
        .createdAt = now });
    auto writing = container()->read(dispenseFormProvider)->dispense(std::move(record));
    const bool ok = co_await std::move(writing);
    if (!self)
        co_return;
    // A failure leaves the selection and both texts in place, so the user can try again without
    // entering them anew.
    if (!ok) {
        snackBar.show(errorText().isEmpty() ? u"Failed to dispense medicine."_s : errorText());
        co_return;
    }
    snackBar.show(u"Dispensed %1 × %2."_s.arg(quantity).arg(medicine->medicineName));
    _selected.reset();
    Q_EMIT selectionChanged();
    setSearchText(QString());
    setQuantityText(u"1"_s);
}

} // namespace tovira
