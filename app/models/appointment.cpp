/*
 * Reads a row through the jsonFields table, which has no patientName entry.
 */
#include "models/appointment.h"

namespace tovira {

Appointment::Fields Appointment::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
