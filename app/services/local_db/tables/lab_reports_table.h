#pragma once

#include "services/local_db/sql/table_macros.h"

#define TOVIRA_LAB_REPORTS_TABLE_COLUMNS(X)                                                                  \
    X(id, Text, NotNull, NoDefault, Field)                                                                   \
    X(clinicId, Text, NotNull, NoDefault, Local)                                                             \
    X(patientId, Text, NotNull, NoDefault, Field)                                                            \
    X(visitId, Text, Nullable, NoDefault, Field)                                                             \
    X(reportType, Text, NotNull, NoDefault, Field)                                                           \
    X(status, Text, NotNull, Default(u"pending"_s), Field)                                                   \
    X(summary, Text, Nullable, NoDefault, Field)                                                             \
    X(filePath, Text, Nullable, NoDefault, Field)                                                            \
    X(fileName, Text, Nullable, NoDefault, Field)                                                            \
    X(localFilePath, Text, Nullable, NoDefault, Local)                                                       \
    X(uploadedBy, Text, Nullable, NoDefault, Local)                                                          \
    X(createdAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(updatedAt, DateTime, NotNull, NoDefault, Field)                                                        \
    X(localOp, Text, NotNull, Default(u"none"_s), Local)                                                     \
    X(deviceId, Text, Nullable, NoDefault, Local)

namespace tovira {

TOVIRA_DECLARE_TABLE(LabReportsTable, TOVIRA_LAB_REPORTS_TABLE_COLUMNS)

} // namespace tovira
