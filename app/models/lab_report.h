#pragma once

#include "core/utils/date_time.h"
#include "models/shared_fields.h"

#include <QCborMap>
#include <QString>

#include <optional>

// The JSON side: field, key, reading rule (models/json_fields.h). The file's path
// and name are set by the file upload, not by the user: a copy pulled before the upload must
// not erase the stored path, so they are sent only when present.
#define TOVIRA_LAB_REPORT_JSON(X)                                                                            \
    X(id, "id", text)                                                                                        \
    X(patientId, "patient_id", text)                                                                         \
    X(visitId, "visit_id", optionalText)                                                                     \
    X(reportType, "report_type", textOr(u"General"_s))                                                       \
    X(status, "status", textOr(u"pending"_s))                                                                \
    X(summary, "summary", optionalText)                                                                      \
    X(filePath, "file_path", optionalText)                                                                   \
    X(fileName, "file_name", optionalText)                                                                   \
    X(createdAt, "created_at", strictTime)                                                                   \
    X(updatedAt, "updated_at", updatedTime)

namespace tovira {

/// One lab report of a patient, optionally tied to a visit, with an optional stored file.
class LabReport
{
public:
    /// Every field, in the order of the record's table.
    struct Fields
    {
        QString id {};
        QString patientId {};
        /// Not in backend rows; filled from the local patients table for display.
        QString patientName {};
        std::optional<QString> visitId {};
        QString reportType = QStringLiteral("General");
        QString status = QStringLiteral("pending");
        std::optional<QString> summary {};
        /// The storage object path once the file has been uploaded.
        std::optional<QString> filePath {};
        /// The file's name as the user chose it.
        std::optional<QString> fileName {};
        DateTime createdAt {};
        DateTime updatedAt {};

        bool operator==(const Fields &) const = default;
    };

    LabReport() = default;
    explicit LabReport(Fields fields)
        : _f(std::move(fields))
    {
    }

    /// Throws JsonFormatError when the row does not fit.
    [[nodiscard]] static LabReport fromJson(const QCborMap &row);

    [[nodiscard]] const Fields &fields() const { return *_f; }
    [[nodiscard]] const QString &id() const { return _f->id; }
    [[nodiscard]] const QString &patientId() const { return _f->patientId; }
    [[nodiscard]] const QString &patientName() const { return _f->patientName; }
    [[nodiscard]] const std::optional<QString> &visitId() const { return _f->visitId; }
    [[nodiscard]] const QString &reportType() const { return _f->reportType; }
    [[nodiscard]] const QString &status() const { return _f->status; }
    [[nodiscard]] const std::optional<QString> &summary() const { return _f->summary; }
    [[nodiscard]] const std::optional<QString> &filePath() const { return _f->filePath; }
    [[nodiscard]] const std::optional<QString> &fileName() const { return _f->fileName; }
    [[nodiscard]] const DateTime &createdAt() const { return _f->createdAt; }
    [[nodiscard]] const DateTime &updatedAt() const { return _f->updatedAt; }
    [[nodiscard]] bool hasFile() const { return _f->filePath && !_f->filePath->isEmpty(); }

private:
    SharedFields<Fields> _f;
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::LabReport, Q_RELOCATABLE_TYPE);
