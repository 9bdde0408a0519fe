/*
 * Stores a prescription together with its lines and reads the two tables back as one record.
 * Creating first looks for an earlier prescription of the visit, then prepares the rows and writes
 * them in one transaction. Reading comes in two forms: a live query for one visit, which runs two
 * look-ups in turn, and one for all visits of a patient, which sorts ready-made row lists by
 * visit. Both assemble their records with toPrescription.
 */
#include "repositories/prescription_repository.h"

#include "core/errors/app_exception.h"
#include "services/local_db/app_database.h"

#include "services/local_db/local_row_records.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

PrescriptionItemsTableCompanion itemRowOf(
    const PrescriptionItem &item, const QString &prescriptionId, const QString &clinicId)
{
    PrescriptionItemsTableCompanion row = local_rows::toRow(item, clinicId);
    // A line always belongs to the prescription it is saved with, whatever it carried.
    row.prescriptionId = prescriptionId;
    row.localOp = u"insert"_s;
    return row;
}

// The reader behind watchPrescriptionForVisit, run again for each fresh value. It looks up the
// prescription first, because the lines are found by the prescription's id and not by the visit's.
QCoro::Task<std::optional<Prescription>> readPrescriptionForVisit(
    QPointer<AppDatabase> database, QString visitId)
{
    if (!database)
        throw std::runtime_error("The local database was closed.");
    const auto row = co_await database->watchPrescriptionByVisitId(visitId).first();
    // The database is checked again because it may have been destroyed while the first look-up was
    // suspended; the QPointer is null by then. In that case, as for a visit without a
    // prescription, the result is empty.
    if (!row || !database)
        co_return std::nullopt;
    const QList<PrescriptionItemsTableData> items
        = co_await database->watchPrescriptionItems(row->id).first();
    co_return PrescriptionRepository::toPrescription(*row, items);
}

} // namespace

PrescriptionRepository::PrescriptionRepository(std::shared_ptr<AppDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<Prescription> PrescriptionRepository::createPrescription(
    Prescription prescription, QString clinicId)
{
    auto database = _database;
    // This check comes before any row is built, so a refused visit leaves both tables untouched.
    const auto earlier = co_await database->getPrescriptionByVisitId(prescription->visitId);
    if (earlier)
        throw AppException(alreadyPrescribedMessage);

    const Prescription::Fields &f = prescription.fields();
    PrescriptionsTableCompanion row = local_rows::toRow(prescription, clinicId);
    row.localOp = u"insert"_s;
    // The line rows are prepared in advance, which leaves only the writes inside the transaction.
    QList<PrescriptionItemsTableCompanion> itemRows;
    for (const PrescriptionItem &item : f.items)
        itemRows.append(itemRowOf(item, f.id, clinicId));

    // The prescription goes in ahead of its lines, which refer to it by id.
    auto writing = database->transaction([database, row, itemRows]() -> QCoro::Task<void> {
        co_await database->upsertRow(database->prescriptionsTable(), row);
        for (const PrescriptionItemsTableCompanion &itemRow : itemRows)
            co_await database->upsertRow(database->prescriptionItemsTable(), itemRow);
    });
    co_await std::move(writing);
    co_return prescription;
}

LiveQuery<std::optional<Prescription>> PrescriptionRepository::watchPrescriptionForVisit(
    QString visitId) const
{
    // One query over both tables: a new line, and the prescription's own write-back or
    // removal by synchronisation, each give a fresh value.
    QPointer<AppDatabase> database(_database.get());
    // A change in either table makes the query run again, so a table missing from this set would
    // leave watchers with old values.
    const QSet<QString> tables { _database->prescriptionsTable().actualTableName(),
        _database->prescriptionItemsTable().actualTableName() };
    // The lambda holds the weak QPointer rather than the shared pointer, so a live query does not
    // keep the database alive by itself.
    return LiveQuery<std::optional<Prescription>>(
        _database.get(), tables, [database, visitId] { return readPrescriptionForVisit(database, visitId); });
}

LiveQuery<PatientVisitPrescriptions> PrescriptionRepository::watchPrescriptionsForPatientVisits(
    QString patientId, QString clinicId) const
{
    return _database->watchPrescriptionsOfPatientVisits(std::move(patientId), std::move(clinicId))
        .map([](const PatientPrescriptionRows &rows) {
            // Each prescription's lines in the order the database gave them, as its own look-up.
            QHash<QString, QList<PrescriptionItemsTableData>> linesOf;
            for (const PrescriptionItemsTableData &item : rows.items)
                linesOf[item.prescriptionId].append(item);
            PatientVisitPrescriptions result;
            result.byVisit.reserve(rows.prescriptions.size());
            // A visit seen once stays in byVisit. With three prescriptions for one visit, the
            // first is inserted, the second removes it and marks the visit ambiguous, and the
            // third is skipped by the check at the top. Without that check the third would be
            // inserted again and look like the visit's only one.
            for (const PrescriptionsTableData &row : rows.prescriptions) {
                if (result.ambiguousVisits.contains(row.visitId))
                    continue;
                if (result.byVisit.remove(row.visitId)) {
                    result.ambiguousVisits.insert(row.visitId);
                    continue;
                }
                // A prescription without lines has no entry in linesOf, and value() then gives an
                // empty list.
                result.byVisit.insert(row.visitId, toPrescription(row, linesOf.value(row.id)));
            }
            return result;
        });
}

PrescriptionItem PrescriptionRepository::toItem(const PrescriptionItemsTableData &row)
{
    return local_rows::toRecord(row);
}

Prescription PrescriptionRepository::toPrescription(
    const PrescriptionsTableData &row, const QList<PrescriptionItemsTableData> &items)
{
    // The fields are copied out of the temporary record so that the lines can be added in the
    // order given, before a new Prescription is made from them.
    Prescription::Fields fields = local_rows::toRecord(row).fields();
    fields.items.reserve(items.size());
    for (const PrescriptionItemsTableData &item : items)
        fields.items.append(toItem(item));
    return Prescription(std::move(fields));
}

} // namespace tovira
