/*
 * Reads a prescription row; items has no jsonFields entry to fill it.
 */
#include "models/prescription.h"

namespace tovira {

Prescription::Fields Prescription::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
