#include "services/local_db/tables/app_database_tables.h"

namespace tovira {

AppDatabaseTables::AppDatabaseTables(QObject *parent)
    : SqlDatabase(parent)
{
}

AppDatabaseTables::~AppDatabaseTables() = default;

#define TOVIRA_TABLE_ACCESSOR(Name, member)                                                                  \
    const Name##Table &AppDatabaseTables::member() const                                                     \
    {                                                                                                        \
        if (!_##member)                                                                                      \
            _##member = std::make_unique<Name##Table>(const_cast<AppDatabaseTables *>(this));                \
        return *_##member;                                                                                   \
    }
TOVIRA_APP_DATABASE_TABLES(TOVIRA_TABLE_ACCESSOR)
#undef TOVIRA_TABLE_ACCESSOR

std::vector<const TableDescription *> AppDatabaseTables::allSchemaEntities() const
{
#define TOVIRA_TABLE_ENTRY(Name, member) &member(),
    return { TOVIRA_APP_DATABASE_TABLES(TOVIRA_TABLE_ENTRY) };
#undef TOVIRA_TABLE_ENTRY
}

} // namespace tovira
