#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_LAB_REPORTS_TABLE_COLUMNS(X)                                                                  \
    X(id, Text, NotNull, NoDefault, Field, sent)                                                             \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientId, Text, NotNull, NoDefault, Field, sent)                                                      \
    X(visitId, Text, Nullable, NoDefault, Field, presentOrNull)                                              \
    X(reportType, Text, NotNull, NoDefault, Field, sent)                                                     \
    X(status, Text, NotNull, Default(u"pending"_s), Field, sent)                                             \
    X(summary, Text, Nullable, NoDefault, Field, nonEmptyOrNull)                                             \
    X(filePath, Text, Nullable, NoDefault, Field, whenPresent)                                               \
    X(fileName, Text, Nullable, NoDefault, Field, whenPresent)                                               \
    X(localFilePath, Text, Nullable, NoDefault, Local)                                                       \
    X(uploadedBy, Text, Nullable, NoDefault, Local)                                                          \
    X(createdAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(updatedAt, DateTime, NotNull, NoDefault, Field, notSent)                                               \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(LabReportsTable, TOVIRA_LAB_REPORTS_TABLE_COLUMNS)

} // namespace tovira
