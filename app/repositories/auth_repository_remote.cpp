// Kept in its own file: the backend client's headers and the local database's headers do not
// mix in one translation unit.
#include "repositories/auth_repository.h"

#include "services/database/clinic_service.h"
#include "services/database/secure_session_storage.h"
#include "services/local_db/local_storage_wipe.h"
#include "services/local_db/platform/documents_folder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSignOut, "tovira.session.sign_out")

namespace tovira {

AuthRepository::ClinicReader AuthRepository::remoteClinicReader(SupabaseClient &client)
{
    return [service = ClinicService(client)](QString id) { return service.getClinic(std::move(id)); };
}

QCoro::Task<bool> AuthRepository::finishInterruptedSignOut(SecureStore &store, DocumentsFolder &documents)
{
    const bool due = co_await isWipeDue(documents);
    if (!due)
        co_return false;
    qCInfo(lcSignOut) << "finishing a sign-out that was cut short";
    // The session goes first: a start that is cut short too must not resume it over an empty file.
    co_await store.remove(SecureSessionStorage::key.toString());
    const bool finished = co_await finishDueWipe(store, documents);
    co_return finished;
}

} // namespace tovira
