#include "services/local_db/tables/app_database_tables.h"

#include <algorithm>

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

namespace tovira {

QStringList AppDatabaseTables::indexStatements() const
{
    using namespace Qt::Literals::StringLiterals;
    QStringList statements = {
        uR"(CREATE INDEX IF NOT EXISTS "patients_table_clinic_created" ON "patients_table" ("clinic_id", "created_at");)"_s,
        uR"(CREATE INDEX IF NOT EXISTS "visits_table_patient_date" ON "visits_table" ("patient_id", "visit_date");)"_s,
        uR"(CREATE INDEX IF NOT EXISTS "lab_reports_table_waiting_file" ON "lab_reports_table" ("local_file_path") WHERE "local_file_path" IS NOT NULL AND "file_path" IS NULL;)"_s,
    };
    // The pending rows are few: partial indexes keep the pending count and lists from scanning.
    for (const TableDescription *table : allSchemaEntities()) {
        const auto &columns = table->columns();
        if (std::none_of(
                columns.begin(), columns.end(), [](const auto &c) { return c.name() == u"local_op"_s; }))
            continue;
        const QString name = table->actualTableName();
        statements.append(u"CREATE INDEX IF NOT EXISTS "_s + quoteIdentifier(QString(name + u"_pending"_s))
            + u" ON "_s + quoteIdentifier(name) + u" (\"local_op\") WHERE NOT (\"local_op\" = 'none');"_s);
    }
    return statements;
}

} // namespace tovira
