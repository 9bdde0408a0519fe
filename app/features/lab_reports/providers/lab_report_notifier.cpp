/*
 * Saves uploaded lab reports and fetches addresses of stored files, both on behalf of the
 * signed-in user's clinic. uploadAndCreate() goes through runClinicOperation, which supplies the
 * clinic id to createFromUpload(). getSignedUrl() looks up the profile and handles failures
 * itself.
 */
#include "features/lab_reports/providers/lab_report_notifier.h"

#include "core/utils/clock.h"
#include "repositories/lab_report_repository.h"

#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Parameters are taken by value so that the coroutine owns them across its suspension.
QCoro::Task<void> createFromUpload(
    std::shared_ptr<LabReportRepository> repository, LabReportUpload upload, QString clinicId, DateTime now)
{
    LabReport report({
        .id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .patientId = upload.patientId,
        .patientName = QString(),
        .visitId = std::nullopt,
        .reportType = upload.reportType,
        .status = u"pending"_s,
        .summary = upload.summary,
        .filePath = std::nullopt,
        .fileName = upload.fileName,
        .createdAt = now,
        .updatedAt = now,
    });
    co_await repository->createReport(std::move(report), clinicId, upload.bytes);
}

} // namespace

LabReportNotifier::LabReportNotifier(
    std::shared_ptr<LabReportRepository> repository, SignedInProfile profile, const Clock &clock, QObject *parent)
    : ActionNotifierOf(parent)
    , _repository(std::move(repository))
    , _profile(std::move(profile))
    , _clock(&clock)
{
}

QCoro::Task<bool> LabReportNotifier::uploadAndCreate(LabReportUpload upload)
{
    // The lambda captures the repository and clock rather than the notifier, and the time is read
    // when the operation runs.
    return runClinicOperation<LabReportNotifier, LabReportActionState>(
        this, _profile, u"upload a lab report"_s, [repository = _repository, upload, clock = _clock](QString clinicId) {
            return createFromUpload(repository, upload, clinicId, clock->now());
        });
}

QCoro::Task<std::optional<QUrl>> LabReportNotifier::getSignedUrl(QString storagePath)
{
    QPointer<LabReportNotifier> self(this);
    // This copy keeps the repository alive during the await even if the notifier is destroyed.
    auto repository = _repository;
    const std::optional<UserProfile> profile = _profile ? _profile() : std::nullopt;
    try {
        // With nobody signed in the answer is none, and the state is left untouched.
        if (!profile)
            co_return std::nullopt;
        // Awaiting inside the try block lets the handler below catch failures of the request.
        co_return co_await repository->getSignedUrl(std::move(storagePath), profile->fields().clinicId);
    } catch (...) {
        const QString error = failureText(std::current_exception());
        // The notifier may be gone by now; the failure is then dropped and the caller still gets
        // none.
        if (self) {
            LabReportActionState failed;
            failed.errorMessage = error;
            self->setState(std::move(failed));
        }
    }
    co_return std::nullopt;
}

} // namespace tovira
