/*
 * Fills an invoice from a backend row; patientName and items have no jsonFields entry and keep
 * their defaults.
 */
#include "models/invoice.h"

namespace tovira {

Invoice::Fields Invoice::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
