/*
 * Fills a lab report from a backend row; patientName has no jsonFields entry and stays empty.
 */
#include "models/lab_report.h"

namespace tovira {

LabReport::Fields LabReport::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
