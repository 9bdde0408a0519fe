#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_LAB_REPORTS_TABLE_COLUMNS(X)                                                                  \
    X(id, Text, NotNull, NoDefault)                                                                          \
    X(clinicId, Text, NotNull, NoDefault)                                                                    \
    X(patientId, Text, NotNull, NoDefault)                                                                   \
    X(visitId, Text, Nullable, NoDefault)                                                                    \
    X(reportType, Text, NotNull, NoDefault)                                                                  \
    X(status, Text, NotNull, Default(u"pending"_s))                                                          \
    X(summary, Text, Nullable, NoDefault)                                                                    \
    X(filePath, Text, Nullable, NoDefault)                                                                   \
    X(fileName, Text, Nullable, NoDefault)                                                                   \
    X(localFilePath, Text, Nullable, NoDefault)                                                              \
    X(uploadedBy, Text, Nullable, NoDefault)                                                                 \
    X(createdAt, DateTime, NotNull, NoDefault)                                                               \
    X(updatedAt, DateTime, NotNull, NoDefault)                                                               \
    X(localOp, Text, NotNull, Default(u"none"_s))                                                            \
    X(deviceId, Text, Nullable, NoDefault)

namespace tovira {

TOVIRA_DECLARE_TABLE(LabReportsTable, TOVIRA_LAB_REPORTS_TABLE_COLUMNS)

} // namespace tovira
