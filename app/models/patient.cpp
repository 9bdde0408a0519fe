/*
 * Reads a patient row through the jsonFields rules; fromJson wraps the result.
 */
#include "models/patient.h"

namespace tovira {

Patient::Fields Patient::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
