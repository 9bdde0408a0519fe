#pragma once

#include <QCborMap>
#include <QCborValue>
#include <QString>

namespace tovira::test {

/// The realistic row of one backend table from tests/data/rows/backend_rows.json, read the
/// way backend answers are read (integers kept apart from reals).
[[nodiscard]] QCborMap backendRow(const QString &table);

/// The row with one key replaced (an undefined value removes the key).
[[nodiscard]] QCborMap withValue(QCborMap row, const QString &key, const QCborValue &value);

} // namespace tovira::test
