/*
 * Gathers a patient, a report type, a summary and an optional file, then hands them to the lab
 * report notifier as one upload. The patient comes from the caller or from a search, and both
 * routes end in _selected, which the upload requires. Picking and uploading are coroutines that
 * hold a QPointer to the form, because it can be destroyed while they wait. Failed checks share
 * one error text, and setReportType and selectPatient each clear only the message they answer.
 */
#include "features/lab_reports/screens/lab_report_upload_form.h"

#include "core/theme/snack_bar_queue.h"
#include "core/utils/notifying_setter.h"
#include "core/utils/trimmed_text.h"
#include "features/auth/providers/auth_providers.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/patients/providers/patient_providers.h"
#include "platform/providers/shell_service_providers.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/platform_ui_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Kept in one function because selectPatient compares the shown error with this exact text to
// decide whether to clear it.
QString noPatientMessage()
{
    return u"Please select a patient from the search results."_s;
}

QString noReportTypeMessage()
{
    return u"Report type is required."_s;
}

} // namespace

const QStringList LabReportUploadForm::allowedExtensions { u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s, u"heic"_s,
    u"webp"_s };

LabReportUploadForm::LabReportUploadForm(QObject *parent)
    : HolderStateForm(parent)
{
    // The picker runs the search, so its signal is passed on to refresh the form's own searching
    // property.
    connect(&_picker, &PatientPicker::searchingChanged, this, &LabReportUploadForm::searchingChanged);
}

// Nothing is bound up front: the providers are read from the container when an action needs them.
void LabReportUploadForm::bindContainer(ProviderContainer * /*container*/) { }

// A patient found by search is not reported here, only one the caller fixed.
QVariant LabReportUploadForm::presetPatient() const
{
    return _preset && _selected ? QVariant::fromValue(*_selected) : QVariant();
}

void LabReportUploadForm::setPresetPatient(const QVariant &patient)
{
    // A value that is not a Patient, such as an empty QVariant, drops both the preset and the
    // selection, which opens the search again.
    _preset = patient.canConvert<Patient>();
    _selected = _preset ? std::optional<Patient>(patient.value<Patient>()) : std::nullopt;
    Q_EMIT patientChanged();
}

void LabReportUploadForm::setReportType(const QString &text)
{
    if (text == _reportType)
        return;
    _reportType = text;
    Q_EMIT reportTypeChanged();
    // Only the missing-type message goes; an error about the patient or the file stays until its
    // own cause is dealt with.
    if (!text.trimmed().isEmpty() && errorText() == noReportTypeMessage())
        setErrorText(QString());
}

void LabReportUploadForm::setSummary(const QString &text)
{
    setNotifying(this, _summary, text, &LabReportUploadForm::summaryChanged);
}

QString LabReportUploadForm::fileLabel() const
{
    return _file ? _file->name : u"Attach file (PDF/Image, optional)"_s;
}

void LabReportUploadForm::editSearch(const QString &text)
{
    if (_preset)
        return;
    _searchText = text;
    Q_EMIT searchTextChanged();
    // The typed text no longer stands for the chosen patient, so an upload now fails until a row
    // is selected again.
    _selected.reset();
    Q_EMIT patientChanged();
    const std::optional<QString> clinicId
        = container() ? container()->read(currentClinicIdProvider) : std::optional<QString>();
    // The repository, and so the database, only for a signed-in clinic.
    _picker.search(clinicId ? container()->read(patientRepositoryProvider) : nullptr, text, clinicId);
}

void LabReportUploadForm::selectPatient(int row)
{
    const Patient *chosen = _picker.patientAt(row);
    if (!chosen)
        return;
    // Copied before the picker is cleared, since chosen only points at the picker's record.
    _selected = *chosen;
    _searchText = _selected->fields().fullName;
    _picker.clear();
    Q_EMIT patientChanged();
    Q_EMIT searchTextChanged();
    // The patient check is met now; its message would only mislead.
    if (errorText() == noPatientMessage())
        setErrorText(QString());
}

void LabReportUploadForm::pickFile()
{
    // A QCoro task starts at once and runs on after its handle is dropped, so QML can call this
    // without awaiting it.
    auto picking = pickOneFile();
    Q_UNUSED(picking)
}

QCoro::Task<void> LabReportUploadForm::pickOneFile()
{
    QPointer<LabReportUploadForm> self(this);
    auto asking = service(filePickerProvider).pickFile(allowedExtensions);
    const std::optional<PickedFile> picked = co_await std::move(asking);
    // Either the form went away during the wait or no file was chosen; an earlier pick is kept.
    if (!self || !picked)
        co_return;
    // The size is known before the bytes are read, so a large file is never loaded.
    if (picked->size() > maxFileBytes) {
        setErrorText(u"File must be smaller than 20MB."_s);
        co_return;
    }
    // An empty file holds no report, though the upload itself would succeed; an earlier pick
    // stays, as with a file too large.
    const QString emptyMessage = u"The chosen file is empty (0 bytes)."_s;
    if (picked->size() == 0) {
        setErrorText(emptyMessage);
        co_return;
    }
    try {
        QByteArray bytes = picked->readBytes();
        // The bytes are checked as well as the reported size, since a read can come back empty
        // even when the size was above zero.
        if (bytes.isEmpty()) {
            setErrorText(emptyMessage);
            co_return;
        }
        // Replaced only after every check has passed, so a failed pick leaves the earlier file
        // attached.
        _file = PickedBytes { picked->name(), std::move(bytes) };
    } catch (const FileReadError &error) {
        setErrorText(error.message());
        co_return;
    }
    Q_EMIT fileChanged();
    setErrorText(QString());
}

void LabReportUploadForm::upload()
{
    auto uploading = uploadReport();
    Q_UNUSED(uploading)
}

QCoro::Task<bool> LabReportUploadForm::uploadReport()
{
    QPointer<LabReportUploadForm> self(this);
    if (!_selected) {
        setErrorText(noPatientMessage());
        co_return false;
    }
    const QString reportType = _reportType.trimmed();
    if (reportType.isEmpty()) {
        setErrorText(noReportTypeMessage());
        co_return false;
    }
    // A second call while one upload runs ends here, so the same report is not sent twice.
    if (!container() || busy())
        co_return false;
    setBusy(true);
    setErrorText(QString());
    // Copied before the wait, because the selection can change while the upload runs and the
    // message must name the patient it was sent for.
    const QString patientName = _selected->fields().fullName;
    std::shared_ptr<LabReportNotifier> notifier = container()->read(labReportActionProvider);
    auto saving
        = notifier->uploadAndCreate({ .bytes = _file ? std::optional<QByteArray>(_file->bytes) : std::nullopt,
            .fileName = _file ? _file->name : QString(),
            .patientId = _selected->fields().id,
            .reportType = reportType,
            .summary = trimmedTextOrNone(_summary) });
    const bool ok = co_await std::move(saving);
    // The form is gone, so none of its members may be touched; the caller still gets the result.
    if (!self)
        co_return ok;
    if (ok) {
        Q_EMIT uploaded();
        service(snackBarProvider).show(u"Report uploaded for "_s + patientName + u'.');
        co_return true;
    }
    // Lifted on failure only, so the user can correct the form and try again.
    setBusy(false);
    setErrorText(notifier->errorText());
    co_return false;
}

} // namespace tovira
