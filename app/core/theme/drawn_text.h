#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// Keeps the texts that screens draw as the characters they hold. The shared label and fields
/// call it whenever their text changes: a name typed with direction controls is drawn without
/// them, so it cannot turn itself or the texts after it around.
class DrawnText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// Takes the direction controls out of the item's `text`. Bindings on the text stay: the
    /// next value they bring is cleaned again.
    Q_INVOKABLE static void neutralise(QObject *textItem);
};

} // namespace tovira
