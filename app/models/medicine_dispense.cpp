/*
 * Fills a dispense from a backend row; quantity_dispensed has no fallback, so a null throws.
 */
#include "models/medicine_dispense.h"

namespace tovira {

MedicineDispense::Fields MedicineDispense::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
