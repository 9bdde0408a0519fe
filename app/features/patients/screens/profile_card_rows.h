#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace tovira {

/// The cards of the patient profile as one list, so that one view makes only the cards on
/// screen: the lab report tiles, then one row for the timeline's heading, then the visit cards.
/// Each row answers its kind, its row in its own list and, by name, the roles of that list; the
/// source lists' changes arrive as the same changes of this list.
class ProfileCardRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient profile.")

public:
    enum Kind { LabReportCard, TimelineHeading, VisitCard };
    Q_ENUM(Kind)
    enum Roles { KindRole = Qt::UserRole, SourceRowRole, FirstSourceRole };
    Q_ENUM(Roles)

    ProfileCardRows(QAbstractItemModel *labReports, QAbstractItemModel *visits, QObject *parent = nullptr);

    /// A list that failed shows its failure in place of its rows.
    void setLabReportsShown(bool shown) { _setShown(LabReportCard, shown); }
    void setVisitsShown(bool shown) { _setShown(VisitCard, shown); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    struct Part
    {
        QPointer<QAbstractItemModel> source;
        bool shown = true;
        /// This list's role for each role of the source, and back.
        QHash<int, int> toOwn;
        QHash<int, int> toSource;
    };

    void _follow(Kind kind);
    void _setShown(Kind kind, bool shown);
    [[nodiscard]] int _sizeOf(Kind kind) const;
    [[nodiscard]] int _offsetOf(Kind kind) const;
    /// The part a row of this list belongs to, and the row within it.
    [[nodiscard]] std::pair<Kind, int> _locate(int row) const;

    std::array<Part, 3> _parts;
    QHash<int, QByteArray> _names;
};

} // namespace tovira
