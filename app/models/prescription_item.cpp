/*
 * Turns one prescription line's row into the Fields that fromJson wraps.
 */
#include "models/prescription_item.h"

namespace tovira {

PrescriptionItem::Fields PrescriptionItem::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
