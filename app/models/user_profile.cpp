/*
 * Reads a profile row, with json_read::role turning text into a UserRole.
 */
#include "models/user_profile.h"

namespace tovira {

UserProfile::Fields UserProfile::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

} // namespace tovira
