#pragma once

#include "core/utils/date_time.h"
#include "models/invoice.h"
#include "models/lab_report.h"
#include "models/visit.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tovira {

/// One line of a patient's history, made for the page and not stored.
struct TimelineEntry
{
    DateTime time;
    /// The icon font's glyph name.
    QString icon;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> tag;
    /// Set for visit entries only: selects the visit's prescription.
    std::optional<QString> visitId;

    [[nodiscard]] static TimelineEntry fromVisit(const Visit &visit);
    [[nodiscard]] static TimelineEntry fromInvoice(const Invoice &invoice);
    [[nodiscard]] static TimelineEntry fromLabReport(const LabReport &report);
};

/// A patient's visits, invoices and lab reports as one timeline, newest first.
class PatientTimelineModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the patient history page.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { IconRole = Qt::UserRole, TitleRole, TimeTextRole, SubtitleRole, TagRole, VisitIdRole };
    Q_ENUM(Roles)

    using QAbstractListModel::QAbstractListModel;

    /// One entry per visit, then per invoice, then per lab report, sorted newest first; entries
    /// of the same moment keep that order.
    [[nodiscard]] static QList<TimelineEntry> merge(
        const QList<Visit> &visits, const QList<Invoice> &invoices, const QList<LabReport> &reports);

    void setEntries(QList<TimelineEntry> entries);
    [[nodiscard]] const QList<TimelineEntry> &entries() const { return _entries; }
    [[nodiscard]] int count() const { return rowCount(); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<TimelineEntry> _entries;
};

} // namespace tovira
