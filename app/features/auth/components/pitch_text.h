#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tovira {

/// The hero's pitch in three runs: the text before the first occurrence of the highlight,
/// the highlight, and the rest. Without a highlight that occurs, the pitch is one plain run.
class PitchText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pitch MEMBER _pitch WRITE setPitch NOTIFY changed)
    Q_PROPERTY(QString highlight MEMBER _highlight WRITE setHighlight NOTIFY changed)
    Q_PROPERTY(QColor highlightColor MEMBER _highlightColor NOTIFY changed)
    Q_PROPERTY(QString before READ before NOTIFY changed)
    Q_PROPERTY(QString highlighted READ highlighted NOTIFY changed)
    Q_PROPERTY(QString after READ after NOTIFY changed)
    Q_PROPERTY(QString richText READ richText NOTIFY changed)

public:
    explicit PitchText(QObject *parent = nullptr);

    void setPitch(const QString &pitch);
    void setHighlight(const QString &highlight);

    [[nodiscard]] QString before() const;
    [[nodiscard]] QString highlighted() const;
    [[nodiscard]] QString after() const;
    /// The runs as styled text for a Text item, each run escaped.
    [[nodiscard]] QString richText() const;

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] qsizetype _at() const;

    QString _pitch;
    QString _highlight;
    QColor _highlightColor = QColor(0xFFFFD166u);
};

} // namespace tovira
