#pragma once

#include "platform/providers/action_notifier.h"

#include <QByteArray>
#include <QUrl>

#include <memory>

namespace tovira {

class Clock;
class LabReportRepository;

/// The lab reports screen's state: busy flag and failure text.
struct LabReportActionState
{
    bool isLoading = false;
    std::optional<QString> errorMessage;
};

/// What the upload dialog hands over.
struct LabReportUpload
{
    std::optional<QByteArray> bytes {};
    QString fileName {};
    QString patientId {};
    QString reportType {};
    std::optional<QString> summary {};
};

/// Saves a new lab report (its file cached for upload) and opens stored files.
class LabReportNotifier : public ActionNotifierOf<LabReportActionState>
{
    Q_OBJECT

public:
    LabReportNotifier(std::shared_ptr<LabReportRepository> repository, SignedInProfile profile, const Clock &clock,
        QObject *parent = nullptr);

    /// True when the report was saved; it then waits, pending, for synchronisation.
    QCoro::Task<bool> uploadAndCreate(LabReportUpload upload);
    /// A download address of a stored file, or none (with the failure's text in the state).
    QCoro::Task<std::optional<QUrl>> getSignedUrl(QString storagePath);

private:
    std::shared_ptr<LabReportRepository> _repository;
    SignedInProfile _profile;
    const Clock *_clock;
};

} // namespace tovira
