#pragma once

#include "models/lab_report.h"
#include "services/database/remote_table.h"

#include <QUrl>

namespace tovira {

/// Keeps the lab reports' files in the storage bucket
/// "lab-reports" under "<clinic>/<patient>/<report>_<safe file name>".
class LabReportService
{
public:
    static constexpr QStringView bucket = u"lab-reports";
    /// Seconds a signed download address stays valid.
    static constexpr int signedUrlSeconds = 3600;

    explicit LabReportService(SupabaseClient &client);

    /// Stores the bytes (replacing an object already at the path) and answers the object path
    /// without the bucket name. Ids that would make a path outside the clinic's folder fail
    /// before any request.
    [[nodiscard]] QCoro::Task<QString> uploadFile(
        QByteArray bytes, QString clinicId, QString fileName, QString reportId, QString patientId) const;
    /// The full signed download address of an object path, valid for an hour; a path outside
    /// the clinic's folder fails before any request.
    [[nodiscard]] QCoro::Task<QUrl> getSignedUrl(QString path, QString clinicId) const;
    /// Whether the path is "<clinicId>/<patient>/<object>" with three plain segments.
    [[nodiscard]] static bool isClinicObjectPath(const QString &path, const QString &clinicId);

    /// The file name with every character other than an ASCII letter, a digit, "_", "." or "-"
    /// replaced by "_".
    [[nodiscard]] static QString safeFileName(const QString &fileName);
    /// "<clinicId>/<patientId>/<reportId>_<safe name>".
    [[nodiscard]] static QString objectPath(
        const QString &clinicId, const QString &patientId, const QString &reportId, const QString &fileName);
    /// The content type a file name's extension implies; "application/octet-stream" when unknown.
    [[nodiscard]] static QString contentTypeFor(const QString &fileName);

private:
    SupabaseClient *_client;
};

} // namespace tovira
