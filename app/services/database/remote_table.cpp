/*
 * Binds a RemoteTable to its table name and to a client it does not own.
 */
#include "services/database/remote_table.h"

namespace tovira {

RemoteTable::RemoteTable(SupabaseClient &client, QString table)
    : _client(&client)
    , _table(std::move(table))
{
}

} // namespace tovira
