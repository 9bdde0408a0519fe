#include "services/database/lab_report_service.h"

#include <QMimeDatabase>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

AppException invalidObjectPath()
{
    return AppException(u"This lab report's file cannot be reached: its storage path is not valid."_s);
}

} // namespace

LabReportService::LabReportService(SupabaseClient &client)
    : _client(&client)
{
}

QString LabReportService::safeFileName(const QString &fileName)
{
    QString safe;
    safe.reserve(fileName.size());
    // By code point, so a character outside the BMP becomes one "_", not two.
    for (const char32_t c : fileName.toUcs4()) {
        const bool kept = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')
            || c == U'_' || c == U'.' || c == U'-';
        safe += kept ? QChar(char16_t(c)) : u'_';
    }
    return safe;
}

QString LabReportService::objectPath(
    const QString &clinicId, const QString &patientId, const QString &reportId, const QString &fileName)
{
    return clinicId + u'/' + patientId + u'/' + reportId + u'_' + safeFileName(fileName);
}

bool LabReportService::isClinicObjectPath(const QString &path, const QString &clinicId)
{
    // "<clinic>/<patient>/<report>_<name>": exactly three plain segments, the first the clinic's.
    const QStringList segments = path.split(u'/');
    if (segments.size() != 3 || segments.first() != clinicId)
        return false;
    return std::all_of(segments.cbegin(), segments.cend(), [](const QString &segment) {
        return !segment.isEmpty() && segment != u"."_s && segment != u".."_s && !segment.contains(u'\\')
            && !segment.contains(QChar(0));
    });
}

QString LabReportService::contentTypeFor(const QString &fileName)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : u"application/octet-stream"_s;
}

QCoro::Task<QString> LabReportService::uploadFile(
    QByteArray bytes, QString clinicId, QString fileName, QString reportId, QString patientId) const
{
    SupabaseClient *client = _client;
    const QString path = objectPath(clinicId, patientId, reportId, fileName);
    // The ids come from rows the backend sent; none may move the file out of its clinic's folder.
    if (!isClinicObjectPath(path, clinicId))
        throw invalidObjectPath();
    try {
        StorageUploadOptions options;
        options.contentType = contentTypeFor(fileName);
        options.cacheControl = u"3600"_s;
        options.upsert = true;
        co_await client->storage(bucket.toString()).upload(path, std::move(bytes), options);
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
    co_return path;
}

QCoro::Task<QUrl> LabReportService::getSignedUrl(QString path, QString clinicId) const
{
    SupabaseClient *client = _client;
    // The path is a pulled row's: only a file of the signed-in clinic's folder is asked for.
    if (!isClinicObjectPath(path, clinicId))
        throw invalidObjectPath();
    try {
        co_return co_await client->storage(bucket.toString()).createSignedUrl(path, signedUrlSeconds);
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

} // namespace tovira
