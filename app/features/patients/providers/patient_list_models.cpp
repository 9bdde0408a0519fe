/*
 * Shapes patient and visit records into what list rows show: raw fields beside ready-made texts.
 * Each model's roles() gives a table that ties a role to its QML name and to a field or a
 * function. The text functions are static, so they work on a record without a model.
 */
#include "features/patients/providers/patient_list_models.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

QString localDateText(const DateTime &value, const QString &pattern)
{
    // The date is the local one: 20:00 UTC on 4 March is already 5 March at UTC+5. The fixed
    // locale keeps month names English.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value.localDate(), pattern);
}

} // namespace

QString PatientListModel::initialOf(const QString &fullName)
{
    return fullName.isEmpty() ? u"?"_s : fullName.left(1).toUpper();
}

QString PatientListModel::subtitle(const Patient &patient)
{
    QString subtitle = patient->patientNumber + u" • "_s + patient->mobile;
    // Tests for presence, not value: an age of 0 still shows as "0 yrs".
    if (patient->age)
        subtitle += u" • "_s + QString::number(*patient->age) + u" yrs"_s;
    // Missing and empty both count as no gender; once the text is non-empty, the dereference is
    // sure to have a value.
    if (!patient->gender.value_or(QString()).isEmpty())
        subtitle += u" • "_s + *patient->gender;
    return subtitle;
}

const ListRoles<Patient> &PatientListModel::roles() const
{
    // Static, so the table is built on the first call and shared by all instances, and the
    // returned reference stays valid.
    static const ListRoles<Patient> table { FullNameRole,
        {
            { IdRole, "id", &Patient::Fields::id },
            { PatientNumberRole, "patientNumber", &Patient::Fields::patientNumber },
            { FullNameRole, "fullName", &Patient::Fields::fullName },
            { MobileRole, "mobile", &Patient::Fields::mobile },
            { CnicRole, "cnic", &Patient::Fields::cnic },
            { GenderRole, "gender", &Patient::Fields::gender },
            { AgeRole, "age", &Patient::Fields::age },
            { CreatedAtRole, "createdAt", &Patient::Fields::createdAt },
            { InitialRole, "initial", [](const Patient::Fields &f) { return initialOf(f.fullName); } },
            { SubtitleRole, "subtitle", &PatientListModel::subtitle },
        } };
    return table;
}

QString VisitListModel::dateText(const DateTime &value)
{
    return localDateText(value, u"dd-MMM-yyyy"_s);
}

QString VisitListModel::followUpText(const Visit &visit)
{
    const std::optional<DateTime> &due = visit->followUpDate;
    return due ? u"Follow-up: "_s + localDateText(*due, u"d/M/yyyy"_s) : QString();
}

QStringList VisitListModel::vitals(const Visit &visit)
{
    QStringList texts;
    // With pressure 120/80, an empty pulse and temperature 98, the result is "BP: 120/80" and
    // "Temp: 98", so a text's position does not tell which vital it is.
    const auto add = [&texts](const QString &label, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            texts.append(label + *value);
    };
    add(u"BP: "_s, visit->bloodPressure);
    add(u"Pulse: "_s, visit->pulse);
    add(u"Temp: "_s, visit->temperature);
    return texts;
}

const ListRoles<Visit> &VisitListModel::roles() const
{
    static const ListRoles<Visit> table { VisitDateRole,
        {
            { IdRole, "id", &Visit::Fields::id },
            { VisitDateRole, "visitDate", &Visit::Fields::visitDate },
            { ChiefComplaintRole, "chiefComplaint", &Visit::Fields::chiefComplaint },
            { DiagnosisRole, "diagnosis", &Visit::Fields::diagnosis },
            { VisitTypeRole, "visitType", &Visit::Fields::visitType },
            { FollowUpDateRole, "followUpDate", &Visit::Fields::followUpDate },
            { DoctorIdRole, "doctorId", &Visit::Fields::doctorId },
            { DateTextRole, "dateText", [](const Visit::Fields &f) { return dateText(f.visitDate); } },
            { FollowUpTextRole, "followUpText", &VisitListModel::followUpText },
            { VitalsRole, "vitals", &VisitListModel::vitals },
            // "id" cannot name a delegate property in QML.
            { VisitIdRole, "visitId", &Visit::Fields::id },
        } };
    return table;
}

} // namespace tovira
