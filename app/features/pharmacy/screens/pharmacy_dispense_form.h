#pragma once

#include "features/medicines/providers/medicine_list_model.h"
#include "features/pharmacy/providers/dispense_list_model.h"
#include "features/shared/screens/holder_state_form.h"
#include "models/medicine.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tovira {

/// The pharmacy counter's form: a catalogue medicine picked from the search, a quantity, the
/// dispensing that lowers its stock, and the clinic's recent dispensings.
class PharmacyDispenseForm : public tovira::HolderStateForm
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString quantityText READ quantityText WRITE setQuantityText NOTIFY quantityTextChanged)
    // Typed as the list base, whose loading, failure and count the page reads.
    Q_PROPERTY(tovira::RecordListModel *results READ resultsList CONSTANT)
    Q_PROPERTY(tovira::RecordListModel *recent READ recentList CONSTANT)
    /// Under the search: its failure, or that nothing matched; empty while it loads or finds some.
    Q_PROPERTY(QString searchMessage READ searchMessage NOTIFY listsChanged)
    Q_PROPERTY(bool searchFailed READ searchFailed NOTIFY listsChanged)
    /// Why the recent dispensings cannot be shown; empty while they can.
    Q_PROPERTY(QString recentFailure READ recentFailure NOTIFY listsChanged)
    Q_PROPERTY(QString selectedMedicineId READ selectedMedicineId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)

public:
    explicit PharmacyDispenseForm(QObject *parent = nullptr);

    [[nodiscard]] QString searchText() const { return _searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] QString quantityText() const { return _quantityText; }
    void setQuantityText(const QString &text);
    [[nodiscard]] MedicineListModel *results() { return &_results; }
    [[nodiscard]] DispenseListModel *recent() { return &_recent; }
    [[nodiscard]] RecordListModel *resultsList() { return &_results; }
    [[nodiscard]] RecordListModel *recentList() { return &_recent; }
    [[nodiscard]] QString searchMessage() const;
    [[nodiscard]] bool searchFailed() const { return !_results.errorMessage().isEmpty(); }
    [[nodiscard]] QString recentFailure() const;
    [[nodiscard]] QString selectedMedicineId() const
    {
        return _selected ? _selected->fields().id : QString();
    }
    [[nodiscard]] QString selectedText() const;

    Q_INVOKABLE void selectMedicine(int row);
    Q_INVOKABLE void dispense();
    QCoro::Task<void> dispenseSelected();

Q_SIGNALS:
    void searchTextChanged();
    void quantityTextChanged();
    void selectionChanged();
    /// The search results' or the recent dispensings' status or count changed.
    void listsChanged();

private:
    void bindContainer(ProviderContainer *container) override;
    void _search();

    QString _searchText;
    QString _quantityText = QStringLiteral("1");
    MedicineListModel _results;
    DispenseListModel _recent;
    std::optional<Medicine> _selected;
};

} // namespace tovira
