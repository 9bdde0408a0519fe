#include "services/database/clinic_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/backend_failure.h"

#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

ClinicService::ClinicService(SupabaseClient &client)
    : _client(&client)
    , _clinics(client, u"clinics"_s)
{
}

QCoro::Task<Clinic> ClinicService::getClinic(QString id) const
{
    SupabaseClient *client = _client;
    try {
        const QCborValue row = co_await client->from(u"clinics"_s).select().eq(u"id"_s, id).single().get();
        co_return Clinic::fromJson(row.toMap());
    } catch (const BackendFailure &failure) {
        // The backend hides a member's own clinic once their account is switched off, so "no
        // such row" here means that, not a fault of the server.
        if (failure.code == u"PGRST116"_s)
            throw AppException(AppException::deactivatedMessage());
        throw AppException::fromSupabase(failure);
    } catch (...) {
        throw AppException::fromSupabase(std::current_exception());
    }
}

QCoro::Task<Clinic> ClinicService::regenerateInviteCode(QString clinicId) const
{
    return _clinics.change<Clinic>(
        clinicId, JsonObjectBuilder().add(u"invite_code"_s, _generateInviteCode()).toJson());
}

QString ClinicService::_generateInviteCode()
{
    QString code;
    code.reserve(inviteCodeLength);
    for (int i = 0; i < inviteCodeLength; ++i)
        code += inviteAlphabet[QRandomGenerator::system()->bounded(int(inviteAlphabet.size()))];
    return code;
}

} // namespace tovira
