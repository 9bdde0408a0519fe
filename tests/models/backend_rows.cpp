/*
 * Hands out single table rows from the backend rows fixture, and copies of a row with one key
 * changed.
 */
#include "backend_rows.h"

#include "core/utils/json_reader.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {

QCborMap backendRow(const QString &table)
{
    // The file is read and parsed once, on the first call.
    static const QCborMap all = [] {
        QFile file(QString::fromUtf8(TOVIRA_TEST_DATA_DIR) + u"/rows/backend_rows.json"_s);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot open the backend rows fixture");
        return JsonReader::parse(file.readAll()).toMap();
    }();
    // An unknown table gives an empty map, not an error.
    return all.value(table).toMap();
}

QCborMap withValue(QCborMap row, const QString &key, const QCborValue &value)
{
    if (value.isUndefined())
        row.remove(key);
    else
        row.insert(key, value);
    return row;
}

} // namespace tovira::test
