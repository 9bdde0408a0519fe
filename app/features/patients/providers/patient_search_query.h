#pragma once

#include <QObject>
#include <QString>

namespace tovira {

/// The patient search text, as a small state holder the search screen writes and the search
/// list watches.
class PatientSearchQuery : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ state WRITE setState NOTIFY stateChanged)

public:
    using QObject::QObject;

    [[nodiscard]] const QString &state() const { return _text; }
    void setState(const QString &text)
    {
        if (text == _text)
            return;
        _text = text;
        Q_EMIT stateChanged();
    }

Q_SIGNALS:
    void stateChanged();

private:
    QString _text;
};

} // namespace tovira
