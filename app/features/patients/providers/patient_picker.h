#pragma once

#include "features/patients/providers/patient_list_models.h"
#include "services/local_db/sql/subscription.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tovira {

class PatientRepository;

/// The patients a dialog's search field finds: the clinic's matches of the text, newest first,
/// read a page at a time as the list scrolls on, so that the first letter typed in a large
/// clinic costs one page and every match stays reachable. Each search replaces the one before,
/// whose answer, still on its way, is dropped.
class PatientPicker : public QObject
{
    Q_OBJECT

public:
    explicit PatientPicker(QObject *parent = nullptr);

    [[nodiscard]] PatientListModel *results() { return &_results; }
    [[nodiscard]] bool searching() const { return _searching; }
    [[nodiscard]] const Patient *patientAt(int row) const { return _results.recordAtRow(row); }

    /// An empty text (once trimmed), or no clinic, empties the results. A failed search ends
    /// the searching and keeps the results shown.
    void search(const std::shared_ptr<PatientRepository> &repository, const QString &text,
        const std::optional<QString> &clinicId);
    /// No results, no search under way.
    void clear();

Q_SIGNALS:
    void searchingChanged();

private:
    void _setSearching(bool searching);

    PatientListModel _results;
    Subscription _search;
    bool _searching = false;
};

} // namespace tovira
