/*
 * Runs patient, appointment, invoice, lab report, medicine, doctor and prescription reads against
 * a fixture database and checks which rows come back, in what order and with what joined values.
 * Rows are written with upsertRow; the reads then take either the first delivery of a live query
 * or the history collected by a subscription. Patient creation times are offsets from one fixed
 * instant, so the newest-first order never depends on the clock. Writes and single reads are tasks
 * finished by await, while subscriptions also need drainEvents before their deliveries can be
 * checked.
 */
#include "sql_test_database.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime base = DateTime::fromSecondsSinceEpoch(1'700'000'000);

class ScreenQueries : public ::testing::Test
{
protected:
    // order is the number of seconds after base and so decides the patient's place in newest-first
    // lists. A nullopt number or cnic is stored as NULL, which the search and duplicate tests keep
    // apart from an empty string.
    void addPatient(const QString &id, const QString &name, const QString &mobile,
        std::optional<QString> number, std::optional<QString> cnic, int order,
        const QString &clinic = u"c1"_s)
    {
        auto changes = PatientsTableCompanion::insert({ .id = id,
            .clinicId = clinic,
            .fullName = name,
            .mobile = mobile,
            .createdAt = base.addSecs(order),
            .updatedAt = base });
        changes.patientNumber = number;
        changes.cnic = cnic;
        test::await(db.upsertRow(db.patientsTable(), changes));
    }

    template<class T>
    T firstOf(const LiveQuery<T> &query)
    {
        // A live query goes on delivering after later writes; first() settles for the initial
        // result, so this reads the rows as they stand at the call.
        return test::await(query.first());
    }

    // Keeps the delivered order, so comparing the returned list checks the sorting as well as the
    // matching. The clinic is fixed to c1, so a patient of another clinic must not appear.
    QStringList searchIds(const QString &text)
    {
        QStringList ids;
        for (const auto &row : firstOf(db.watchPatients(u"c1"_s, text)))
            ids.append(row.id);
        return ids;
    }

    test::QueriesFixture f;
    // Refers into f, so f has to stay declared above it: members are initialised in the order of
    // declaration.
    AppDatabase &db = *f.db;
};

TEST_F(ScreenQueries, PatientSearchMatchesTheFourColumnsWithTheDefaultLike)
{
    // The rows differ in what is missing: p2 has NULL in both optional columns and p3 an empty
    // CNIC. The c2 patient would match "amina" and shows that the search stays inside its clinic.
    addPatient(u"p1"_s, u"Amina Khan"_s, u"0300-111"_s, u"P-0001"_s, u"35202-1"_s, 1);
    addPatient(u"p2"_s, u"bilal ahmed"_s, u"0321-222"_s, std::nullopt, std::nullopt, 2);
    addPatient(u"p3"_s, u"Sara_Ali"_s, u"0333-333"_s, u"P-0003"_s, u""_s, 3);
    addPatient(u"other"_s, u"Amina Other"_s, u"0300-999"_s, std::nullopt, std::nullopt, 4, u"c2"_s);

    struct Case
    {
        QString search;
        QStringList ids;
    };
    // Expected ids are newest first: "p-000" matches P-0003 at second 3 and P-0001 at second 1,
    // giving p3, then p1.
    const QList<Case> cases = {
        { u"  amina "_s, { u"p1"_s } }, // trimmed, letter case ignored, clinic only
        { u"BILAL"_s, { u"p2"_s } }, // upper against lower
        { u"p-000"_s, { u"p3"_s, u"p1"_s } }, // patient number; NULL numbers never match
        { u"35202"_s, { u"p1"_s } }, // CNIC
        { u"0300%111"_s, { u"p1"_s } }, // "%" is a wildcard
        { u"a_a"_s, { u"p3"_s } }, // "_" matches one character: "ara" in "Sara_Ali"
        { u"_"_s, { u"p3"_s, u"p2"_s, u"p1"_s } }, // any non-empty searched column
        { u"zzz"_s, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        EXPECT_EQ(searchIds(c.search), c.ids);
    }
}

TEST_F(ScreenQueries, BlankSearchListsTheTwentyNewest)
{
    // The offset i makes p24 the newest. Padding to two digits gives p00 to p24, and 25 rows are
    // five more than the blank list shows.
    for (int i = 0; i < 25; ++i)
        addPatient(u"p%1"_s.arg(i, 2, 10, QChar(u'0')), u"Patient"_s, u"03"_s + QString::number(i),
            std::nullopt, std::nullopt, i);
    // Three spaces trim to nothing and so count as no search. Twenty rows down from p24 end at
    // p05, leaving out p00 to p04.
    const QStringList ids = searchIds(u"   "_s);
    ASSERT_EQ(ids.size(), 20);
    EXPECT_EQ(ids.first(), u"p24"_s);
    EXPECT_EQ(ids.last(), u"p05"_s);
    // A search with text is not cut at twenty: all 25 patients share the name and all come back.
    EXPECT_EQ(searchIds(u"Patient"_s).size(), 25);
}

TEST_F(ScreenQueries, DuplicateCheckComparesMobileAndNonEmptyCnicExactly)
{
    addPatient(u"p1"_s, u"A"_s, u"0300"_s, std::nullopt, u""_s, 1);
    addPatient(u"p2"_s, u"B"_s, u"0301"_s, std::nullopt, u"35202"_s, 2);
    addPatient(u"p3"_s, u"C"_s, u"0399"_s, std::nullopt, std::nullopt, 3, u"c2"_s);
    // With no CNIC given, the mobile number decides alone.
    EXPECT_TRUE(test::await(db.patientDuplicateExists(u"c1"_s, std::nullopt, u"0300"_s)));
    // One matching column is enough: nobody has mobile 0999, but p2 has this CNIC.
    EXPECT_TRUE(test::await(db.patientDuplicateExists(u"c1"_s, u"35202"_s, u"0999"_s)));
    // p1 stores an empty CNIC, so comparing empty text would wrongly report p1 as a duplicate
    // here.
    EXPECT_FALSE(test::await(db.patientDuplicateExists(u"c1"_s, u""_s, u"0999"_s)));
    // Nothing is trimmed, unlike in the search: both values belong to stored patients except for
    // the trailing space.
    EXPECT_FALSE(test::await(db.patientDuplicateExists(u"c1"_s, u"35202 "_s, u"0300 "_s)));
    // The number exists, but only in clinic c2.
    EXPECT_FALSE(test::await(db.patientDuplicateExists(u"c1"_s, std::nullopt, u"0399"_s)));
}

TEST_F(ScreenQueries, JoinedListsFollowPatientRenamesAndNameMissingPatients)
{
    addPatient(u"p1"_s, u"Amina Khan"_s, u"0300"_s, std::nullopt, std::nullopt, 1);
    // a2 points to a patient that is never written, and the write is still accepted. The times, 10
    // and 20 seconds after base, match the order in which the two rows are checked below.
    for (const auto &[id, patient] : { std::pair(u"a1"_s, u"p1"_s), std::pair(u"a2"_s, u"gone"_s) }) {
        test::await(db.upsertRow(db.appointmentsTable(),
            AppointmentsTableCompanion::insert({ .id = id,
                .clinicId = u"c1"_s,
                .patientId = patient,
                .scheduledAt = base.addSecs(id == u"a1"_s ? 10 : 20),
                .createdAt = base,
                .updatedAt = base })));
    }
    test::await(db.upsertRow(db.invoicesTable(),
        InvoicesTableCompanion::insert({ .id = u"i1"_s,
            .clinicId = u"c1"_s,
            .patientId = u"p1"_s,
            .issuedAt = base,
            .updatedAt = base })));
    test::await(db.upsertRow(db.labReportsTable(),
        LabReportsTableCompanion::insert({ .id = u"l1"_s,
            .clinicId = u"c1"_s,
            .patientId = u"p1"_s,
            .reportType = u"CBC"_s,
            .createdAt = base,
            .updatedAt = base })));

    // Holds every delivery as a full list, so both the number of deliveries and the content of the
    // last one can be checked.
    QList<QList<AppointmentWithPatient>> appointments;
    QStringList invoiceNames;
    QStringList reportNames;
    const Subscription a = db.watchAppointmentsWithPatient(u"c1"_s).listen(
        [&](const QList<AppointmentWithPatient> &rows) { appointments.append(rows); });
    // value(0) gives a default-constructed row when the list is empty, so an unexpected empty
    // delivery shows up as a wrong name and not as an out-of-range access.
    const Subscription i = db.watchInvoicesWithPatient(u"c1"_s).listen(
        [&](const QList<InvoiceWithPatient> &rows) { invoiceNames.append(rows.value(0).patientName); });
    const Subscription l = db.watchLabReportsWithPatient(u"c1"_s).listen(
        [&](const QList<LabReportWithPatient> &rows) { reportNames.append(rows.value(0).patientName); });
    // Brings in the first results with the old name. The histories below expect one entry from
    // before the rename and one from after it.
    test::drainEvents();

    // Only the patients table is written here, so a second delivery on the three lists proves that
    // each query also follows the table it joins.
    auto rename = test::patientRow(u"p1"_s, u"c1"_s, u"Amina Malik"_s, u"0300"_s, base);
    test::await(db.upsertRow(db.patientsTable(), rename));
    test::drainEvents();

    ASSERT_EQ(appointments.size(), 2);
    const auto &latest = appointments.last();
    ASSERT_EQ(latest.size(), 2);
    EXPECT_EQ(latest[0].patientName, u"Amina Malik"_s);
    EXPECT_EQ(latest[0].patientMobile, u"0300"_s);
    EXPECT_EQ(latest[1].patientName, u"Unknown Patient"_s);
    // The placeholder covers the name only; the mobile of a missing patient stays empty, so a
    // reader must check it before use.
    EXPECT_FALSE(latest[1].patientMobile);
    EXPECT_EQ(invoiceNames, (QStringList { u"Amina Khan"_s, u"Amina Malik"_s }));
    EXPECT_EQ(reportNames, (QStringList { u"Amina Khan"_s, u"Amina Malik"_s }));
}

TEST_F(ScreenQueries, ActiveListsAndMedicineSearch)
{
    // The mixed letter case matters for the sorting below, and Panadol is the one medicine stored
    // as inactive.
    const QStringList names = { u"Zinc"_s, u"amoxil"_s, u"Augmentin"_s, u"Panadol"_s };
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto medicine = MedicinesTableCompanion::insert({ .id = u"m"_s + QString::number(i),
            .clinicId = u"c1"_s,
            .medicineName = names[i],
            .createdAt = base,
            .updatedAt = base });
        medicine.isActive = names[i] != u"Panadol"_s;
        test::await(db.upsertRow(db.medicinesTable(), medicine));
    }
    QStringList all;
    for (const auto &row : firstOf(db.watchMedicines(u"c1"_s)))
        all.append(row.medicineName);
    // This list includes the inactive medicine and sorts by character code, so capitals come
    // first: "Z" is 90 and "a" is 97, which puts Zinc before amoxil.
    EXPECT_EQ(all, (QStringList { u"Augmentin"_s, u"Panadol"_s, u"Zinc"_s, u"amoxil"_s }));
    QStringList found;
    for (const auto &row : firstOf(db.watchMedicineSearch(u"c1"_s, u" A "_s)))
        found.append(row.medicineName);
    // The typed " A " is trimmed and matched without regard to letter case, and this list sorts
    // the same way. Panadol contains an "a" too but is inactive, and Zinc has none.
    EXPECT_EQ(found, (QStringList { u"Augmentin"_s, u"amoxil"_s }));
    // Empty text filters nothing by name, leaving the three active medicines.
    EXPECT_EQ(firstOf(db.watchMedicineSearch(u"c1"_s, u""_s)).size(), 3);

    test::await(db.upsertRow(db.doctorsTable(),
        DoctorsTableCompanion::insert({ .id = u"d1"_s,
            .clinicId = u"c1"_s,
            .fullName = u"Dr A"_s,
            .createdAt = base,
            .updatedAt = base })));
    // Switching a doctor off keeps the row: it leaves the active list but stays in the full one.
    test::await(db.setDoctorActive(u"d1"_s, false));
    EXPECT_EQ(firstOf(db.watchDoctors(u"c1"_s)).size(), 1);
    EXPECT_TRUE(firstOf(db.watchActiveDoctors(u"c1"_s)).isEmpty());
}

TEST_F(ScreenQueries, SecondPrescriptionOfAVisitMakesTheSingleReadsFail)
{
    for (const QString &id : { u"r1"_s, u"r2"_s }) {
        // Both rows carry visit v1, and nothing in the write stops the second one. The lookups
        // below pass only the visit id, so the clinic plays no part in finding them.
        test::await(db.upsertRow(db.prescriptionsTable(),
            PrescriptionsTableCompanion::insert({ .id = id,
                .clinicId = u"other"_s,
                .visitId = u"v1"_s,
                .patientId = u"p1"_s,
                .prescriptionDate = base,
                .createdAt = base })));
        // Checked between the two writes, while the visit still has one prescription and a
        // single-row read can succeed.
        if (id == u"r1"_s) {
            EXPECT_EQ(test::await(db.getPrescriptionByVisitId(u"v1"_s))->id, u"r1"_s);
        }
    }
    // Two matching rows raise an error; the read does not quietly pick one of them.
    EXPECT_THROW(test::await(db.getPrescriptionByVisitId(u"v1"_s)), SqlStateError);
    int errors = 0;
    // The live form reports the same condition through its error handler. The row handler fails
    // the test if it is called at all.
    const Subscription s = db.watchPrescriptionByVisitId(u"v1"_s).listen(
        [](const auto &) { ADD_FAILURE() << "a row was delivered"; }, [&](std::exception_ptr) { ++errors; });
    test::drainEvents();
    EXPECT_EQ(errors, 1);
}

} // namespace
} // namespace tovira
