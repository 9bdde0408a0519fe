/*
 * Fills one clinic database per size and brings it back to its starting state around the runs.
 * Ids, links and times are computed from row numbers, so a table can point at rows of another
 * without reading them, as long as both use the same formulas. prepareClinic fills a database
 * once, with a marker file written last as the sign of a complete fill; then it opens it again,
 * restores it and counts the rows the searches should find. restoreMarkedInvoices repeats the
 * restoring after a run. Both open through openAt and close the database before they return.
 */
#include "screens_fill.h"

#include "bench_ids.h"

#include "services/local_db/app_database.h"
#include "services/local_db/patient_search_index.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "services/security/database_encryption_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tovira::bench {

namespace {

/// Bumped whenever the fill below changes what it writes.
constexpr int fillVersion = 3;
// Rows per transaction, and so between two checkpoints of the log: 1,000,000 patients take 50
// batches.
constexpr int batchRows = 20'000;
constexpr qint64 day = 86'400;

template<class T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The lambda is a coroutine that captures by reference. That holds because waitFor returns
    // only once it has ended, while `result`, `task` and the lambda itself still exist. The
    // optional lets T be a type without a default constructor.
    QCoro::waitFor([&]() -> QCoro::Task<> { result = co_await std::move(task); }());
    return std::move(*result);
}

/// A row id of the kind the application makes (see benchRowId).
QString rowId(int kind, qint64 number)
{
    return benchRowId(kind, number);
}

// The values go into benchRowId for the rows on disk, and invoiceToMark computes such an id again
// in later processes, so renumbering them needs a new fillVersion.
enum Kind {
    patientKind = 1,
    visitKind,
    prescriptionKind,
    lineKind,
    medicineKind,
    invoiceKind,
    itemKind,
    appointmentKind,
    labKind,
    doctorKind
};

// Every full name holds an "a"; two first names in fourteen hold "am" (Amina, Kamran) and no
// last name does, so that "a" finds every patient and "am" about one in seven.
const QStringList firstNames = { u"Amina"_s, u"Bilal"_s, u"Sara"_s, u"Usman"_s, u"Hira"_s, u"Zain"_s,
    u"Fatima"_s, u"Kamran"_s, u"Ayesha"_s, u"Omar"_s, u"Zainab"_s, u"Imran"_s, u"Nadia"_s, u"Asif"_s };
const QStringList lastNames = { u"Khan"_s, u"Ahmed"_s, u"Malik"_s, u"Shah"_s, u"Raza"_s, u"Chaudhry"_s,
    u"Farooq"_s, u"Awan"_s, u"Bhatti"_s, u"Javed"_s, u"Iqbal"_s, u"Hassan"_s, u"Rana"_s, u"Baig"_s };
// Visits take complaint and diagnosis with the same row number, which pairs "Headache" with
// "Migraine" only while this list and the next have the same length and order.
const QStringList complaints = { u"Fever and cough"_s, u"Headache"_s, u"Abdominal pain"_s,
    u"Follow-up of hypertension"_s, u"Sore throat"_s, u"Back pain"_s, u"Diabetes review"_s };
const QStringList diagnoses = { u"Viral fever"_s, u"Migraine"_s, u"Gastritis"_s, u"Essential hypertension"_s,
    u"Pharyngitis"_s, u"Lumbar strain"_s, u"Type 2 diabetes"_s };
const QStringList medicineNames = { u"Paracetamol"_s, u"Amoxicillin"_s, u"Omeprazole"_s, u"Metformin"_s,
    u"Amlodipine"_s, u"Ibuprofen"_s, u"Cetirizine"_s, u"Azithromycin"_s, u"Losartan"_s, u"Salbutamol"_s };
const QStringList reportTypes
    = { u"Complete Blood Count"_s, u"Lipid Profile"_s, u"HbA1c"_s, u"Urine R/E"_s, u"X-Ray Chest"_s };

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList quoted, marks;
    for (const QString &column : columns) {
        quoted.append(u'"' + column + u'"');
        marks.append(u"?"_s);
    }
    return u"INSERT INTO \""_s + table + u"\" ("_s + quoted.join(u", "_s) + u") VALUES ("_s
        + marks.join(u", "_s) + u");"_s;
}

/// Writes `count` rows, one transaction per batch; `row(i)` gives the values of row i.
void insertRows(SqlConnection &connection, const QString &table, const QStringList &columns, qint64 count,
    const std::function<QList<SqlValue>(qint64)> &row, bool patients = false)
{
    const QString sql = insertSql(table, columns);
    QElapsedTimer timer;
    timer.start();
    for (qint64 start = 0; start < count; start += batchRows) {
        connection.beginTransaction();
        {
            // As a first sync's merge does: the search index is made once per batch.
            std::optional<PatientSearchIndex::BulkScope> scope;
            // The scope is finished and destroyed before the commit, so that its work falls in the
            // same transaction as the patients it belongs to.
            if (patients)
                scope.emplace(connection);
            for (qint64 i = start; i < std::min(count, start + batchRows); ++i)
                (void)connection.run(sql, row(i));
            if (scope)
                scope->finish();
        }
        connection.commitTransaction();
        // Nonstop commits leave the worker's passive checkpoint no moment to finish, and the
        // log would grow by the whole file (30 GB at 1,000,000 patients).
        connection.execute(u"PRAGMA wal_checkpoint(TRUNCATE);"_s);
    }
    std::printf("  %-26s %9lld rows in %6.1f s\n", qPrintable(table), static_cast<long long>(count),
        double(timer.elapsed()) / 1000.0);
    std::fflush(stdout);
}

SqlValue text(const QString &value)
{
    return value;
}

SqlValue number(qint64 value)
{
    return value;
}

SqlValue none()
{
    return std::monostate();
}

// Row 0 gives 03000012345, row 1 gives 03000117074. The factor shares no divisor with
// 1,000,000,000, so two different row numbers below that do not get the same mobile.
QString mobileOf(qint64 i)
{
    return u"03%1"_s.arg((i * 104'729 + 12'345) % 1'000'000'000, 9, 10, QChar(u'0'));
}

// Each table is written after those whose ids it uses. `now` is the start of a day in UTC, and the
// times in all tables are counted from it, so the data of a kept database stays tied to the day it
// was filled.
void fill(SqlConnection &c, const ClinicShape &shape, qint64 now)
{
    const qint64 patients = shape.patients();
    const auto patientId = [](qint64 i) { return rowId(patientKind, i); };
    const auto doctorId = [](qint64 i) { return rowId(doctorKind, i % ClinicShape::doctors); };

    insertRows(c, u"doctors_table"_s,
        { u"id"_s, u"clinic_id"_s, u"full_name"_s, u"specialization"_s, u"phone"_s, u"is_active"_s,
            u"created_at"_s, u"updated_at"_s, u"local_op"_s },
        ClinicShape::doctors, [&](qint64 i) {
            return QList<SqlValue> { text(doctorId(i)), text(clinicId),
                text(u"Dr. "_s + firstNames[i % firstNames.size()] + u' '
                    + lastNames[(i * 5) % lastNames.size()]),
                text(i % 2 ? u"General Physician"_s : u"Paediatrics"_s), text(mobileOf(i + 7)), number(1),
                number(now - 900 * day), number(now - 900 * day), text(u"none"_s) };
        });

    // Patients registered over three years, the newest last; one in seven an "am" name.
    const auto patientRow = [&](qint64 i, const QString &id, const QString &name, qint64 createdAt) {
        // The values stand in the order of patientColumns. Row 12 gets number P-0000013, CNIC
        // 35202-0000012-2, age 32 and a birth date 32 × 365 days back; age and birth date use the
        // same term and have to change together.
        return QList<SqlValue> { text(id), text(clinicId), text(u"P-%1"_s.arg(i + 1, 7, 10, QChar(u'0'))),
            text(name), text(mobileOf(i)), text(u"35202-%1-%2"_s.arg(i, 7, 10, QChar(u'0')).arg(i % 10)),
            number(now - (20 + i % 50) * 365 * day), number(20 + i % 50),
            text(i % 2 ? u"Male"_s : u"Female"_s),
            text(QStringList { u"A+"_s, u"B+"_s, u"O+"_s, u"AB+"_s, u"O-"_s }[i % 5]),
            text(u"House %1, Street %2, Lahore"_s.arg(i % 300 + 1).arg(i % 40 + 1)),
            i % 9 == 0 ? text(u"Penicillin"_s) : none(), number(createdAt), number(createdAt),
            text(u"none"_s) };
    };
    const QStringList patientColumns = { u"id"_s, u"clinic_id"_s, u"patient_number"_s, u"full_name"_s,
        u"mobile"_s, u"cnic"_s, u"date_of_birth"_s, u"age"_s, u"gender"_s, u"blood_group"_s, u"address"_s,
        u"allergies"_s, u"created_at"_s, u"updated_at"_s, u"local_op"_s };
    const qint64 registrationSpan = 3 * 365 * day;
    // Multiplied before divided, or the whole-number division would cut off part of each step. At
    // 1,000,000 patients the product stays below 9.5e13, well within 64 bits, and patient 500,000
    // lies half of the 1095 days after the start.
    const auto registeredAt
        = [&](qint64 i) { return now - registrationSpan + i * registrationSpan / patients; };
    insertRows(
        c, u"patients_table"_s, patientColumns, patients,
        [&](qint64 i) {
            return patientRow(i, patientId(i),
                firstNames[i % firstNames.size()] + u' '
                    + lastNames[(i / firstNames.size()) % lastNames.size()],
                registeredAt(i));
        },
        true);
    // The long patient takes row number `patients`, one past the others, so that its number,
    // mobile and CNIC are its own. It is registered 2190 days back, before its oldest visit at 499
    // × 3 = 1497 days.
    insertRows(
        c, u"patients_table"_s, patientColumns, 1,
        [&](qint64) { return patientRow(patients, longPatientId, u"Rukhsana Bibi"_s, now - 6 * 365 * day); },
        true);

    insertRows(c, u"medicines_table"_s,
        { u"id"_s, u"clinic_id"_s, u"medicine_name"_s, u"generic_name"_s, u"strength"_s, u"dosage_form"_s,
            u"manufacturer"_s, u"is_active"_s, u"stock_quantity"_s, u"low_stock_threshold"_s, u"unit"_s,
            u"created_at"_s, u"updated_at"_s, u"local_op"_s },
        shape.medicines(), [&](qint64 i) {
            // Row 0 is "Paracetamol 1", row 10 "Paracetamol 2". One row in forty is inactive, and
            // one in six has a stock below the threshold of 10.
            const QString name = medicineNames[i % medicineNames.size()];
            return QList<SqlValue> { text(rowId(medicineKind, i)), text(clinicId),
                text(name + u' ' + QString::number(i / medicineNames.size() + 1)), text(name),
                text(u"%1 mg"_s.arg((i % 5 + 1) * 100)), text(i % 3 ? u"Tablet"_s : u"Syrup"_s),
                text(u"Lahore Pharma"_s), number(i % 40 ? 1 : 0), number(i % 60), number(10),
                text(i % 3 ? u"tablets"_s : u"bottles"_s), number(now - 800 * day), number(now - 800 * day),
                text(u"none"_s) };
        });

    // Visits: the long patient's 500 every three days back from today, then the clinic's,
    // three a patient over two years. A visit's prescription is made below.
    const QStringList visitColumns
        = { u"id"_s, u"clinic_id"_s, u"patient_id"_s, u"doctor_id"_s, u"visit_date"_s, u"chief_complaint"_s,
              u"diagnosis"_s, u"blood_pressure"_s, u"pulse"_s, u"temperature"_s, u"weight"_s,
              u"doctor_notes"_s, u"visit_type"_s, u"created_at"_s, u"updated_at"_s, u"local_op"_s };
    const auto visitRow = [&](qint64 i, const QString &patient, qint64 at) {
        return QList<SqlValue> { text(rowId(visitKind, i)), text(clinicId), text(patient), text(doctorId(i)),
            number(at), text(complaints[i % complaints.size()]), text(diagnoses[i % diagnoses.size()]),
            text(u"%1/%2"_s.arg(110 + i % 40).arg(70 + i % 20)), text(QString::number(60 + i % 40)),
            text(u"98.%1"_s.arg(i % 10)), text(QString::number(50 + i % 40)),
            i % 4 == 0 ? text(u"Review in two weeks; continue the current plan."_s) : none(),
            text(i % 3 ? u"consultation"_s : u"follow_up"_s), number(at), number(at), text(u"none"_s) };
    };
    // The long patient's visits are numbered from here, after the clinic's 0 to visits() - 1, so
    // that the two do not share ids.
    const qint64 longVisitBase = shape.visits();
    insertRows(c, u"visits_table"_s, visitColumns, ClinicShape::longVisits,
        [&](qint64 i) { return visitRow(longVisitBase + i, longPatientId, now - 3600 - i * 3 * day); });
    const qint64 visitSpan = 2 * 365 * day;
    // Rises with i and ends just before `now`. The visit numbers go round the patients, so with
    // three visits each a patient's visits lie a third of the 730 days apart, about 243.
    const auto visitAt = [&](qint64 i) { return now - visitSpan + i * visitSpan / shape.visits(); };
    insertRows(c, u"visits_table"_s, visitColumns, shape.visits(),
        [&](qint64 i) { return visitRow(i, patientId(i % patients), visitAt(i)); });

    // Prescriptions: every third visit of the clinic, every visit of the long patient.
    const qint64 longPrescriptionBase = shape.prescriptions();
    // Prescription 5 belongs to visit 15, and the first one from the base on to the long patient's
    // first visit. (prescriptions() - 1) * 3 has to stay below visits(), or clinic prescriptions
    // would run into the long patient's visits.
    const auto prescriptionVisit = [&](qint64 p) {
        return p < longPrescriptionBase ? p * 3 : longVisitBase + (p - longPrescriptionBase);
    };
    // This and visitTime repeat the formulas the visits were written with; a change in one place
    // alone would give prescriptions another patient or date than their visit.
    const auto visitPatient
        = [&](qint64 v) { return v < longVisitBase ? patientId(v % patients) : longPatientId; };
    const auto visitTime = [&](qint64 v) {
        return v < longVisitBase ? visitAt(v) : now - 3600 - (v - longVisitBase) * 3 * day;
    };
    const qint64 prescriptionCount = shape.prescriptions() + ClinicShape::longVisits;
    insertRows(c, u"prescriptions_table"_s,
        { u"id"_s, u"clinic_id"_s, u"visit_id"_s, u"patient_id"_s, u"doctor_id"_s, u"prescription_date"_s,
            u"instructions"_s, u"created_at"_s, u"local_op"_s },
        prescriptionCount, [&](qint64 p) {
            const qint64 v = prescriptionVisit(p);
            return QList<SqlValue> { text(rowId(prescriptionKind, p)), text(clinicId),
                text(rowId(visitKind, v)), text(visitPatient(v)), text(doctorId(v)), number(visitTime(v)),
                p % 2 ? text(u"Plenty of fluids and rest."_s) : none(), number(visitTime(v)),
                text(u"none"_s) };
        });
    insertRows(c, u"prescription_items_table"_s,
        { u"id"_s, u"clinic_id"_s, u"prescription_id"_s, u"medicine_id"_s, u"medicine_name_snapshot"_s,
            u"strength_snapshot"_s, u"dosage"_s, u"frequency"_s, u"duration"_s, u"duration_unit"_s,
            u"route"_s, u"created_at"_s, u"local_op"_s },
        prescriptionCount * ClinicShape::linesPerPrescription, [&](qint64 l) {
            // Neighbouring lines make up one prescription. The medicine's name and strength are
            // worked out as in the medicines table, so that the snapshots agree with it.
            const qint64 p = l / ClinicShape::linesPerPrescription;
            const qint64 m = (l * 7) % shape.medicines();
            return QList<SqlValue> { text(rowId(lineKind, l)), text(clinicId),
                text(rowId(prescriptionKind, p)), text(rowId(medicineKind, m)),
                text(medicineNames[m % medicineNames.size()] + u' '
                    + QString::number(m / medicineNames.size() + 1)),
                text(u"%1 mg"_s.arg((m % 5 + 1) * 100)), text(u"1 tablet"_s),
                text(QStringList { u"Once daily"_s, u"Twice daily"_s, u"Three times daily"_s }[l % 3]),
                text(QString::number(3 + l % 5)), text(u"days"_s), text(u"Oral"_s),
                number(visitTime(prescriptionVisit(p))), text(u"none"_s) };
        });

    // Invoices: the clinic's over two years with the newest first in number (invoice 0 is the
    // newest and pending: the one each run marks paid), then the long patient's 250.
    const qint64 invoiceCount = shape.invoices() + ClinicShape::longInvoices;
    const qint64 invoiceSpan = 2 * 365 * day;
    const auto invoiceAt = [&](qint64 i) {
        return i < shape.invoices() ? now - 600 - i * invoiceSpan / shape.invoices()
                                    : now - 7200 - (i - shape.invoices()) * 6 * day;
    };
    // From 500 to 4999, so that taking off the consultation fee of 500 below leaves no negative
    // amount.
    const auto invoiceTotal = [](qint64 i) { return double(500 + (i * 37) % 4500); };
    insertRows(c, u"invoices_table"_s,
        { u"id"_s, u"clinic_id"_s, u"invoice_number"_s, u"patient_id"_s, u"visit_id"_s, u"issued_at"_s,
            u"total_amount"_s, u"status"_s, u"diagnosis"_s, u"updated_at"_s, u"local_op"_s },
        invoiceCount, [&](qint64 i) {
            const bool mine = i >= shape.invoices();
            const QString patient = mine ? longPatientId : patientId((i * 13) % patients);
            // By the list invoice 0 would be paid, hence its own case. Invoice 3 is pending
            // through the list's fourth entry, and invoiceToMark relies on both.
            const QString status = i == 0 ? u"pending"_s
                                          : QStringList { u"paid"_s, u"paid"_s, u"paid"_s, u"pending"_s,
                                                u"paid"_s, u"cancelled"_s, u"paid"_s, u"refunded"_s }[i % 8];
            // The long patient's invoices belong to every second one of its visits, so twice
            // longInvoices must not exceed longVisits.
            const qint64 visit = mine ? longVisitBase + (i - shape.invoices()) * 2 : (i * 6) % shape.visits();
            return QList<SqlValue> { text(rowId(invoiceKind, i)), text(clinicId),
                text(u"INV-%1"_s.arg(invoiceCount - i, 7, 10, QChar(u'0'))), text(patient),
                text(rowId(visitKind, visit)), number(invoiceAt(i)), SqlValue(invoiceTotal(i)), text(status),
                text(diagnoses[i % diagnoses.size()]), number(invoiceAt(i)), text(u"none"_s) };
        });
    insertRows(c, u"invoice_items_table"_s,
        { u"id"_s, u"clinic_id"_s, u"invoice_id"_s, u"item_name"_s, u"category"_s, u"quantity"_s,
            u"unit_price"_s, u"created_at"_s, u"local_op"_s },
        invoiceCount * ClinicShape::itemsPerInvoice, [&](qint64 k) {
            const qint64 i = k / ClinicShape::itemsPerInvoice;
            // The first item is the fee and any other carries the rest: invoice 1 is 500 + 37 =
            // 537. The items add up to the total with two an invoice; a third would count the rest
            // twice.
            const bool first = k % ClinicShape::itemsPerInvoice == 0;
            const double consultation = 500.0;
            return QList<SqlValue> { text(rowId(itemKind, k)), text(clinicId), text(rowId(invoiceKind, i)),
                text(first ? u"Consultation"_s : u"Medicines"_s),
                text(first ? u"consultation"_s : u"pharmacy"_s), number(1),
                SqlValue(first ? consultation : invoiceTotal(i) - consultation), number(invoiceAt(i)),
                text(u"none"_s) };
        });

    // Appointments: a year of them, half gone and half to come, spread over the working day.
    const qint64 perDay = std::max<qint64>(1, shape.appointments() / 365);
    insertRows(c, u"appointments_table"_s,
        { u"id"_s, u"clinic_id"_s, u"patient_id"_s, u"scheduled_at"_s, u"status"_s, u"reason"_s,
            u"doctor_name"_s, u"created_at"_s, u"updated_at"_s, u"local_op"_s },
        shape.appointments(), [&](qint64 i) {
            // Row 0 falls 182 days back, and a new day starts after each perDay rows. perDay is
            // kept at 1 or more because it is a divisor here and in the next line.
            const qint64 dayOffset = i / perDay - 182;
            // The slots run over ten hours from 04:00 UTC: with 100 a day they are 360 s apart, so
            // the second is at 04:06.
            const qint64 at = (now / day + dayOffset) * day + 4 * 3600 + (i % perDay) * (10 * 3600 / perDay);
            const QString status = dayOffset < 0
                ? QStringList { u"completed"_s, u"completed"_s, u"cancelled"_s, u"completed"_s }[i % 4]
                : QStringList { u"scheduled"_s, u"confirmed"_s }[i % 2];
            // The doctor's name indexes the first names with i % doctors, so more than 14 doctors
            // would reach past the list.
            return QList<SqlValue> { text(rowId(appointmentKind, i)), text(clinicId),
                text(patientId((i * 17) % patients)), number(at), text(status),
                text(complaints[i % complaints.size()]),
                text(u"Dr. "_s + firstNames[i % ClinicShape::doctors]), number(at - 7 * day),
                number(at - 7 * day), text(u"none"_s) };
        });

    // Lab reports: the clinic's over two years, then the long patient's 50.
    const qint64 labCount = shape.labReports() + ClinicShape::longLabReports;
    insertRows(c, u"lab_reports_table"_s,
        { u"id"_s, u"clinic_id"_s, u"patient_id"_s, u"visit_id"_s, u"report_type"_s, u"status"_s,
            u"summary"_s, u"created_at"_s, u"updated_at"_s, u"local_op"_s },
        labCount, [&](qint64 i) {
            const bool mine = i >= shape.labReports();
            const qint64 at = mine ? now - 5400 - (i - shape.labReports()) * 30 * day
                                   : now - 900 - i * (2 * 365 * day) / shape.labReports();
            // The long patient's reports belong to every tenth one of its visits, which at three
            // days each are 30 days apart like the reports.
            const qint64 visit
                = mine ? longVisitBase + (i - shape.labReports()) * 10 : (i * 29) % shape.visits();
            // Status and type both go by fives, so the pending reports are all of the first type;
            // they have no summary.
            return QList<SqlValue> { text(rowId(labKind, i)), text(clinicId),
                text(mine ? longPatientId : patientId((i * 11) % patients)), text(rowId(visitKind, visit)),
                text(reportTypes[i % reportTypes.size()]), text(i % 5 ? u"completed"_s : u"pending"_s),
                i % 5 ? text(u"Within normal limits."_s) : none(), number(at), number(at), text(u"none"_s) };
        });
}

qint64 countOf(SqlConnection &connection, const QString &sql)
{
    return readInteger(connection.select(sql).front().at(0), u"count");
}

// `connection` is borrowed from `db` and must not be used after it is closed. Moving an Opened
// moves the pointer and not the AppDatabase, so the connection stays valid; in destruction `db`
// goes before `store`.
struct Opened
{
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<AppDatabase> db;
    SqlConnection *connection = nullptr;
};

// Sets the invoices of both passes back to pending and removes patients with the bench's saved
// name, which would otherwise pile up from run to run. Calling it twice does no more than calling
// it once.
void restore(SqlConnection &connection)
{
    for (int pass = 1; pass <= 2; ++pass)
        connection.run(u"UPDATE invoices_table SET status = 'pending', local_op = 'none' WHERE id = ?;"_s,
            { invoiceToMark(pass) });
    connection.run(u"DELETE FROM patients_table WHERE full_name = ?;"_s, { savedPatientName });
}

// The store is in memory and made anew for each opening, so the key is put in before the database
// is opened. Returns once the connection is open; closing `db` is left to the caller.
Opened openAt(const QString &home)
{
    Opened opened;
    QCoro::waitFor(opened.store->write(DatabaseEncryptionService::keyEntry, databaseKey));
    opened.db = std::make_unique<AppDatabase>(
        opened.store, std::make_shared<FixedDocumentsFolder>(home + u"/Documents"_s), Clock::system());
    opened.connection = await(opened.db->openedConnection());
    return opened;
}

} // namespace

// Names the database's folder: scale 10 gives "clinic-v3-x10". Raising fillVersion changes the
// name, so the next start fills a new folder and leaves the old one on the disk.
QString ClinicShape::key() const
{
    return u"clinic-v%1-x%2"_s.arg(fillVersion).arg(scale);
}

QString ClinicShape::label() const
{
    return QLocale(QLocale::English).toString(patients()) + u" patients"_s;
}

QString invoiceToMark(int pass)
{
    // Invoice 0 is the newest; 3 is pending as well.
    return rowId(invoiceKind, pass == 1 ? 0 : 3);
}

// Reuses a filled database when its marker exists. The marker's contents are not read, so `home`
// has to be a folder for this very shape and version, as one named by key() is.
ExpectedRows prepareClinic(const QString &home, const ClinicShape &shape)
{
    const QString marker = home + u"/complete.json"_s;
    if (!QFile::exists(marker)) {
        // No marker means no fill or one cut short, so what is there is removed before starting
        // anew.
        QDir(home).removeRecursively();
        QDir().mkpath(home + u"/Documents"_s);
        std::printf(
            "filling %s (%s, once; kept for later runs)\n", qPrintable(home), qPrintable(shape.label()));
        QElapsedTimer timer;
        timer.start();
        Opened opened = openAt(home);
        const qint64 now = QDateTime::currentSecsSinceEpoch() / day * day;
        fill(*opened.connection, shape, now);
        (void)await(opened.db->cacheProfile(ProfilesCacheTableCompanion::insert({ .id = userId,
            .fullName = u"Bench Admin"_s,
            .email = u"admin@clinic.test"_s,
            .role = u"admin"_s,
            .clinicId = clinicId,
            .cachedAt = Clock::system().now() })));
        (void)await(opened.db->cacheClinic(ClinicsCacheTableCompanion::insert(
            { .id = clinicId, .name = u"Shifa Clinic"_s, .inviteCode = u"SHIFA1"_s })));
        // Stores table statistics for SQLite's query planner in the file. It describes the rows
        // present at the time, so it comes after the filling.
        opened.connection->execute(u"ANALYZE;"_s);
        QCoro::waitFor(opened.db->close());
        // Written after the database is closed, so a fill that stops midway leaves no marker and
        // is done again.
        QJsonObject meta { { u"shape"_s, shape.key() }, { u"filledAt"_s, double(now) },
            { u"seconds"_s, double(timer.elapsed()) / 1000.0 } };
        QFile file(marker);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(meta).toJson()) < 0)
            qFatal("cannot write %s", qPrintable(marker));
        std::printf("filled in %.0f s\n", double(timer.elapsed()) / 1000.0);
    }
    // An opening before any run: what the application adds to a file at its first opening is
    // done here, not in a timed start.
    QElapsedTimer timer;
    timer.start();
    Opened opened = openAt(home);
    const qint64 openedMs = timer.elapsed();
    // Comes before the counting, because a driver stopped between a run and its restoring can
    // leave a saved patient and paid invoices behind.
    restore(*opened.connection);
    // LIKE ignores the case of ASCII letters in SQLite, so "am" finds "Amina" as well as "Kamran".
    // Both texts go into one arg() call, which leaves the percent signs of the pattern alone. The
    // fragment is not escaped and must hold no quote.
    const auto matching = [&](const QString &fragment) {
        const QString like = u"'%"_s + fragment + u"%'"_s;
        return countOf(*opened.connection,
            u"SELECT count(*) FROM patients_table WHERE clinic_id = '%1' AND (full_name LIKE %2 OR mobile "
            u"LIKE %2 "
            "OR patient_number LIKE %2 OR cnic LIKE %2);"_s.arg(clinicId, like));
    };
    ExpectedRows expected { .searchA = matching(u"a"_s), .searchAm = matching(u"am"_s) };
    QCoro::waitFor(opened.db->close());
    std::printf("%s: opened in %lld ms before the runs; search \"a\" %lld rows, \"am\" %lld rows\n",
        qPrintable(shape.label()), static_cast<long long>(openedMs), static_cast<long long>(expected.searchA),
        static_cast<long long>(expected.searchAm));
    return expected;
}

// Removes the saved patient as well. The driver calls it once the run's process has ended, so this
// opening is not part of the run's own figures.
void restoreMarkedInvoices(const QString &home)
{
    Opened opened = openAt(home);
    restore(*opened.connection);
    QCoro::waitFor(opened.db->close());
}

} // namespace tovira::bench
