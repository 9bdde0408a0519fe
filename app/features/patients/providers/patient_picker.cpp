/*
 * Runs a dialog's patient search. search() cancels the previous one, raises the searching flag and
 * listens for pages; an answer fills the results and lowers the flag. clear() cancels too, and
 * empties the list.
 */
#include "features/patients/providers/patient_picker.h"

#include "repositories/patient_repository.h"

#include <QPointer>

namespace tovira {

PatientPicker::PatientPicker(QObject *parent)
    : QObject(parent)
{
}

void PatientPicker::search(const std::shared_ptr<PatientRepository> &repository, const QString &text,
    const std::optional<QString> &clinicId)
{
    // Past this check the clinic and the repository can be dereferenced.
    if (text.trimmed().isEmpty() || !clinicId || !repository) {
        clear();
        return;
    }
    _search.cancel();
    _setSearching(true);
    // The callbacks may run after the picker is gone; the guarded pointer then reads null and they
    // do nothing.
    QPointer<PatientPicker> self(this);
    _search = repository->pageSearch(text, *clinicId)
                  .listen(
                      [self](const ListPage<Patient> &page) {
                          if (!self)
                              return;
                          self->_results.setValue(AsyncValue<ListPage<Patient>>::data(page));
                          self->_setSearching(false);
                      },
                      [self](std::exception_ptr) {
                          if (self)
                              self->_setSearching(false);
                      });
}

void PatientPicker::clear()
{
    _search.cancel();
    _results.setValue(AsyncValue<ListPage<Patient>>::data({}));
    _setSearching(false);
}

void PatientPicker::_setSearching(bool searching)
{
    // A search begun during another leaves the flag as it is and sends no signal.
    if (searching == _searching)
        return;
    _searching = searching;
    Q_EMIT searchingChanged();
}

} // namespace tovira
