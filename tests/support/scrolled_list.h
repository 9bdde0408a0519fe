#pragma once

#include "support/wait_until.h"

#include <QAbstractItemModel>
#include <QMetaObject>
#include <QObject>

namespace tovira::test {

/// Scrolls a drawn list view to its end again and again, as a user reading on does, until its
/// paged model holds `rows` rows; false when a scroll to the end brings no more rows.
[[nodiscard]] inline bool scrolledOnTo(QObject *list, const QAbstractItemModel &model, int rows)
{
    while (model.rowCount() < rows) {
        const int before = model.rowCount();
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        if (!waitUntil([&] { return model.rowCount() > before; }))
            return false;
    }
    return model.rowCount() == rows;
}

} // namespace tovira::test
