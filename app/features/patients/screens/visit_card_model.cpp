/*
 * Adds display-ready texts to the visit list. data() leaves the roles below DateTextRole to the
 * base model and works out the others from the row's record on each call, so no text is stored
 * that could go stale. The formatters are static and depend on their argument alone, not on a
 * model.
 */
#include "features/patients/screens/visit_card_model.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// The fixed locale keeps month names English whatever the system language is.
QString localDateText(const DateTime &value, const QString &pattern)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), pattern);
}

} // namespace

QString VisitCardModel::dateText(const DateTime &value)
{
    return localDateText(value, u"dd-MMM-yyyy"_s);
}

QString VisitCardModel::followUpText(const Visit &visit)
{
    const std::optional<DateTime> &due = visit.followUpDate();
    return due ? u"Follow-up: "_s + localDateText(*due, u"d/M/yyyy"_s) : QString();
}

QStringList VisitCardModel::vitals(const Visit &visit)
{
    QStringList texts;
    // A missing and an empty value are treated alike: "120/80", no pulse and "98.6" give two
    // entries, "BP: 120/80" and "Temp: 98.6".
    const auto add = [&texts](const QString &label, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            texts.append(label + *value);
    };
    add(u"BP: "_s, visit.bloodPressure());
    add(u"Pulse: "_s, visit.pulse());
    add(u"Temp: "_s, visit.temperature());
    return texts;
}

QVariant VisitCardModel::data(const QModelIndex &index, int role) const
{
    // This split needs the card roles to start right behind the last base role. A base role added
    // after DoctorIdRole would share DateTextRole's number and never reach the base model.
    if (role < DateTextRole)
        return VisitListModel::data(index, role);
    const Visit *visit = recordAt(index);
    if (!visit)
        return {};
    switch (role) {
    case DateTextRole:
        return dateText(visit->visitDate());
    case FollowUpTextRole:
        return followUpText(*visit);
    case VitalsRole:
        return vitals(*visit);
    case VisitIdRole:
        return visit->id();
    default:
        return {};
    }
}

QHash<int, QByteArray> VisitCardModel::roleNames() const
{
    QHash<int, QByteArray> names = VisitListModel::roleNames();
    names.insert(DateTextRole, "dateText");
    names.insert(FollowUpTextRole, "followUpText");
    names.insert(VitalsRole, "vitals");
    // "id" cannot name a delegate property in QML.
    names.insert(VisitIdRole, "visitId");
    return names;
}

} // namespace tovira
