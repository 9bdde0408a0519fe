/*
 * Reads staff profiles with a query of its own and sends changes through the shared table helper,
 * one field at a time.
 */
#include "services/database/staff_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

StaffService::StaffService(SupabaseClient &client)
    : _client(&client)
    , _profiles(client, u"profiles"_s)
{
}

QCoro::Task<QList<UserProfile>> StaffService::listStaff(QString clinicId) const
{
    // Copied before the first suspension, so the rest of the coroutine reads no member; the client
    // itself must outlive the request.
    SupabaseClient *client = _client;
    try {
        const QCborValue rows = co_await client->from(u"profiles"_s)
                                    .select()
                                    .eq(u"clinic_id"_s, clinicId)
                                    .order(u"full_name"_s, SortOrder::Descending, NullsOrder::Last)
                                    .get();
        QList<UserProfile> staff;
        // A profile that fails to parse fails the whole list, through the same conversion as a
        // failed request.
        for (const QCborValue &row : rows.toArray())
            staff.append(UserProfile::fromJson(row.toMap()));
        co_return staff;
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

QCoro::Task<UserProfile> StaffService::updateRole(QString userId, UserRole role) const
{
    // The body holds the role alone, so no stale copy of the other profile fields is sent along.
    return _profiles.change<UserProfile>(
        userId, JsonObjectBuilder().add(u"role"_s, UserRoleX::name(role)).toJson());
}

QCoro::Task<UserProfile> StaffService::setActive(QString userId, bool isActive) const
{
    return _profiles.change<UserProfile>(userId, JsonObjectBuilder().add(u"is_active"_s, isActive).toJson());
}

} // namespace tovira
