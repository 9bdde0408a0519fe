/*
 * Applies the jsonFields rules to a visit row on behalf of fromJson.
 */
#include "models/visit.h"

namespace tovira {

Visit::Fields Visit::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
