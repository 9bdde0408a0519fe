// Kept in its own file: the backend client's headers and the local database's headers do not
// mix in one translation unit.
#include "repositories/auth_repository.h"

#include "services/database/clinic_service.h"

namespace tovira {

AuthRepository::ClinicReader AuthRepository::remoteClinicReader(SupabaseClient &client)
{
    return [service = ClinicService(client)](QString id) { return service.getClinic(std::move(id)); };
}

} // namespace tovira
