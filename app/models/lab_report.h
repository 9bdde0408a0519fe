#pragma once

#include "core/utils/date_time.h"
#include "models/json_fields.h"
#include "models/shared_fields.h"

#include <QString>

#include <optional>

namespace tovira {

/// Every field of a LabReport, in the order of the record's table.
struct LabReportFields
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

    bool operator==(const LabReportFields &) const = default;
};

/// One lab report of a patient, optionally tied to a visit, with an optional stored file.
class LabReport : public SharedRecord<LabReport, LabReportFields>
{
public:
    using SharedRecord::SharedRecord;

    /// The JSON side: field, backend key, reading rule (models/json_fields.h). The file's path and name are
    /// set by the file upload, not by the user: a copy pulled before the upload must not erase the stored
    /// path, so they are sent only when present.
    static constexpr auto jsonFields = std::tuple {
        jsonField(&Fields::id, u"id", json_read::text),
        jsonField(&Fields::patientId, u"patient_id", json_read::text),
        jsonField(&Fields::visitId, u"visit_id", json_read::optionalText),
        jsonField(&Fields::reportType, u"report_type", json_read::textOr(u"General")),
        jsonField(&Fields::status, u"status", json_read::textOr(u"pending")),
        jsonField(&Fields::summary, u"summary", json_read::optionalText),
        jsonField(&Fields::filePath, u"file_path", json_read::optionalText),
        jsonField(&Fields::fileName, u"file_name", json_read::optionalText),
        jsonField(&Fields::createdAt, u"created_at", json_read::strictTime),
        jsonField(&Fields::updatedAt, u"updated_at", json_read::updatedTime),
    };
    /// Read by jsonFields; throws JsonFormatError when the row does not fit.
    [[nodiscard]] static Fields readFields(const QCborMap &row);

    [[nodiscard]] bool hasFile() const { return fields().filePath && !fields().filePath->isEmpty(); }
};

} // namespace tovira

// Moved as bytes: a list of thousands grows by reallocation, not by moving each record.
Q_DECLARE_TYPEINFO(tovira::LabReport, Q_RELOCATABLE_TYPE);
