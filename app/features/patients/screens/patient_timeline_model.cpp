/*
 * Converts visits, invoices and lab reports into one kind of entry and serves them to QML as a
 * flat list. merge builds and sorts the entries without touching a model, and setEntries then
 * replaces the whole content in one reset. Texts such as titles and amounts are fixed at
 * conversion, while the date is formatted on each read in data.
 */
#include "features/patients/screens/patient_timeline_model.h"

#include "features/patients/providers/patient_list_models.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Folds an empty string into "not set", so callers have a single case to test.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

// With complaint "Fever", diagnosis "Flu" and vitals A and B, the title is "Visit — Fever" and the
// subtitle has two lines, "Flu" and "A · B". Without diagnosis and vitals the subtitle stays
// unset.
TimelineEntry TimelineEntry::fromVisit(const Visit &visit)
{
    const std::optional<QString> complaint = nonEmpty(visit->chiefComplaint);
    QStringList lines;
    if (const auto diagnosis = nonEmpty(visit->diagnosis))
        lines.append(*diagnosis);
    const QStringList vitals = VisitListModel::vitals(visit);
    if (!vitals.isEmpty())
        lines.append(vitals.join(u" · "_s));
    return { .time = visit->visitDate,
        .icon = u"event_note"_s,
        .title = complaint ? QString(u"Visit — "_s + *complaint) : u"Visit"_s,
        .subtitle = lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.join(u'\n')),
        .tag = visit->visitType,
        .visitId = visit->id };
}

TimelineEntry TimelineEntry::fromInvoice(const Invoice &invoice)
{
    const std::optional<QString> number = nonEmpty(invoice->invoiceNumber);
    // A half rounds up; no thousands separators.
    const double rounded = std::floor(invoice->totalAmount + 0.5);
    // 1249.5 becomes "Rs. 1250" and 1249.49 becomes "Rs. 1249". The 'f' format matters for large
    // sums: the default one would write 1250000 as "1.25e+06".
    return { .time = invoice->createdAt,
        .icon = u"receipt"_s,
        .title = u"Invoice "_s + number.value_or(u"(pending #)"_s),
        .subtitle = u"Rs. "_s + QString::number(rounded, 'f', 0),
        .tag = invoice->status,
        .visitId = std::nullopt };
}

TimelineEntry TimelineEntry::fromLabReport(const LabReport &report)
{
    return { .time = report->createdAt,
        .icon = u"description"_s,
        .title = report->reportType,
        .subtitle = report->summary,
        .tag = report->status,
        .visitId = std::nullopt };
}

QList<TimelineEntry> PatientTimelineModel::merge(
    const QList<Visit> &visits, const QList<Invoice> &invoices, const QList<LabReport> &reports)
{
    QList<TimelineEntry> entries;
    entries.reserve(visits.size() + invoices.size() + reports.size());
    for (const Visit &visit : visits)
        entries.append(TimelineEntry::fromVisit(visit));
    for (const Invoice &invoice : invoices)
        entries.append(TimelineEntry::fromInvoice(invoice));
    for (const LabReport &report : reports)
        entries.append(TimelineEntry::fromLabReport(report));
    // The swapped comparison puts later times first. Equal times compare false both ways, so the
    // stable sort leaves them as appended: a visit and an invoice at 10:00 and a report at 11:00
    // come out as report, visit, invoice.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TimelineEntry &a, const TimelineEntry &b) { return b.time < a.time; });
    return entries;
}

void PatientTimelineModel::setEntries(QList<TimelineEntry> entries)
{
    // Compared before the move, while the old list is still there. The signal goes out only after
    // the reset has ended, when count() already gives the new number.
    const bool countChanges = entries.size() != _entries.size();
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int PatientTimelineModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent has 0 rows.
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant PatientTimelineModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid and out-of-range indexes before at(), which requires a row within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TimelineEntry &entry = _entries.at(index.row());
    switch (role) {
    case IconRole:
        return entry.icon;
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case TimeTextRole:
        // The fixed locale keeps month names English whatever the system language, as in "5 Mar
        // 2024".
        return QLocale(QLocale::English, QLocale::UnitedStates)
            .toString(entry.time.localDate(), u"d MMM yyyy"_s);
    case SubtitleRole:
        // Unset optionals leave as empty strings, so QML bindings to text get a string and not
        // undefined.
        return entry.subtitle.value_or(QString());
    case TagRole:
        return entry.tag.value_or(QString());
    case VisitIdRole:
        return entry.visitId.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> PatientTimelineModel::roleNames() const
{
    return { { IconRole, "icon" }, { TitleRole, "title" }, { TimeTextRole, "timeText" },
        { SubtitleRole, "subtitle" }, { TagRole, "tag" }, { VisitIdRole, "visitId" } };
}

} // namespace tovira
