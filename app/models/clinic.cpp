/*
 * Reads a clinic's row by the rules in its jsonFields table.
 */
#include "models/clinic.h"

namespace tovira {

Clinic::Fields Clinic::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
