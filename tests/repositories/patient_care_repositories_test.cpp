/*
 * Checks the repositories for patients, visits, prescriptions, medicines, dispenses and lab
 * reports over one shared database. A table-driven test first runs each kind of write over each
 * pending operation and looks at what local_op becomes. The later tests cover what each repository
 * guards: duplicate patients, columns an edit must not touch, search limits, and prescriptions
 * stored whole or not at all. SQL run directly on the tables stands in for the synchronisation and
 * makes chosen writes fail.
 */
#include "data_access_fixture.h"

#include "repositories/lab_report_repository.h"
#include "repositories/medicine_repository.h"
#include "repositories/patient_repository.h"
#include "repositories/pharmacy_repository.h"
#include "repositories/prescription_repository.h"
#include "repositories/visit_repository.h"

#include <QUuid>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

const QString clinic = u"clinic-a"_s;

class PatientCareRepositories : public DataAccessTest
{
protected:
    void SetUp() override
    {
        DataAccessTest::SetUp();
        patients = std::make_shared<PatientRepository>(database);
        visits = std::make_shared<VisitRepository>(database);
        prescriptions = std::make_shared<PrescriptionRepository>(database);
        medicines = std::make_shared<MedicineRepository>(database);
        pharmacy = std::make_shared<PharmacyRepository>(database);
        labReports = std::make_shared<LabReportRepository>(database, nullptr);
    }

    /// Overwrites the stored row's pending operation.
    void setLocalOp(const QString &table, const QString &id, const QString &op)
    {
        // Changes only that column, so a test can put a row in a state that the repositories would
        // reach only through a longer series of calls.
        execute(u"UPDATE %1 SET local_op = '%2' WHERE id = '%3'"_s.arg(table, op, id));
    }

    std::shared_ptr<PatientRepository> patients;
    std::shared_ptr<VisitRepository> visits;
    std::shared_ptr<PrescriptionRepository> prescriptions;
    std::shared_ptr<MedicineRepository> medicines;
    std::shared_ptr<PharmacyRepository> pharmacy;
    std::shared_ptr<LabReportRepository> labReports;
};

// Every write kind over a row in each state it can meet: a whole-row write sets its own
// operation, the flag change keeps a pending one, a stock change always ends "stock_pending".
TEST_F(PatientCareRepositories, WritesLeaveThePendingOperationOfTheirKind)
{
    // One row of the table below: seed stores the record, write is the call under test, and
    // expected gives the final operation for the one the row started with.
    struct WriteKind
    {
        const char *name;
        QString table;
        // The row whose operation is checked. It need not be the record handed to write:
        // dispensing is checked once on the medicine and once on the dispense itself.
        QString id;
        std::function<void()> seed;
        std::function<void()> write;
        std::function<QString(const QString &start)> expected;
    };
    // Builds an expectation that ignores the starting operation, for the writes that set their
    // own.
    const auto always = [](QString op) { return [op](const QString &) { return op; }; };
    int round = 0;
    // Seeding raises the round and writing reuses it, so the visits run "seed-1", "write-1",
    // "seed-2" and so on, while the prescription id stays "rx1". The counter is shared by both
    // prescription kinds, so their visits do not clash either.
    const auto prescriptionOf = [&](const QString &step) {
        if (step == u"seed"_s)
            ++round;
        return prescription(u"rx1"_s, u"%1-%2"_s.arg(step).arg(round), { line(u"l1"_s, u"m1"_s, u"rx1"_s) });
    };
    // The create kinds seed and write the same id, which also shows that storing an existing
    // record again replaces it and does not fail.
    const std::vector<WriteKind> kinds {
        { "register patient", u"patients_table"_s, u"p1"_s,
            [&] { run(patients->registerPatient(patient(u"p1"_s, u"0300"_s), clinic, u"u1"_s)); },
            [&] { run(patients->registerPatient(patient(u"p1"_s, u"0300"_s), clinic, u"u1"_s)); },
            always(u"insert"_s) },
        { "edit patient", u"patients_table"_s, u"p1"_s,
            [&] { run(patients->registerPatient(patient(u"p1"_s, u"0300"_s), clinic, u"u1"_s)); },
            [&] { run(patients->updatePatient(patient(u"p1"_s, u"0301"_s), clinic)); }, always(u"update"_s) },
        { "create visit", u"visits_table"_s, u"v1"_s,
            [&] { run(visits->createVisit(visit(u"v1"_s, u"p1"_s, u"d1"_s), clinic)); },
            [&] { run(visits->createVisit(visit(u"v1"_s, u"p1"_s, u"d1"_s), clinic)); },
            always(u"insert"_s) },
        { "create medicine", u"medicines_table"_s, u"m1"_s,
            [&] { run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 5), clinic)); },
            [&] { run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 5), clinic)); },
            always(u"insert"_s) },
        { "edit medicine", u"medicines_table"_s, u"m1"_s,
            [&] { run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 5), clinic)); },
            [&] { run(medicines->updateMedicine(medicine(u"m1"_s, u"Panadol Extra"_s, 5), clinic)); },
            always(u"update"_s) },
        { "switch medicine off", u"medicines_table"_s, u"m1"_s,
            [&] { run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 5), clinic)); },
            [&] { run(medicines->setActive(u"m1"_s, false, clinic)); },
            [](const QString &start) { return start == u"none"_s ? u"update_status"_s : start; } },
        { "dispense (medicine row)", u"medicines_table"_s, u"m1"_s,
            [&] { run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 5), clinic)); },
            [&] {
                // A fresh id makes each dispense a new record. The seed stores the medicine again
                // with a stock of 5 before every round, so the rounds do not use it up.
                run(pharmacy->dispenseMedicine(
                    dispense(u"d-"_s + QUuid::createUuid().toString(), u"m1"_s, 1), clinic));
            },
            always(u"stock_pending"_s) },
        { "dispense (its own row)", u"medicine_dispenses_table"_s, u"d1"_s,
            [&] {
                // The medicine has to be there before a dispense can draw on it.
                run(medicines->createMedicine(medicine(u"m1"_s, u"Panadol"_s, 5), clinic));
                run(pharmacy->dispenseMedicine(dispense(u"d1"_s, u"m1"_s, 1), clinic));
            },
            [&] { run(pharmacy->dispenseMedicine(dispense(u"d1"_s, u"m1"_s, 1), clinic)); },
            always(u"insert"_s) },
        // Each round stores the prescription under a visit of its own, or the second one is refused.
        { "create prescription", u"prescriptions_table"_s, u"rx1"_s,
            [&] { run(prescriptions->createPrescription(prescriptionOf(u"seed"_s), clinic)); },
            [&] { run(prescriptions->createPrescription(prescriptionOf(u"write"_s), clinic)); },
            always(u"insert"_s) },
        { "create prescription (line row)", u"prescription_items_table"_s, u"l1"_s,
            [&] { run(prescriptions->createPrescription(prescriptionOf(u"seed"_s), clinic)); },
            [&] { run(prescriptions->createPrescription(prescriptionOf(u"write"_s), clinic)); },
            always(u"insert"_s) },
        { "create lab report", u"lab_reports_table"_s, u"r1"_s,
            [&] {
                run(labReports->createReport(
                    labReport(u"r1"_s, u"p1"_s, std::nullopt), clinic, std::nullopt));
            },
            [&] {
                run(labReports->createReport(
                    labReport(u"r1"_s, u"p1"_s, std::nullopt), clinic, std::nullopt));
            },
            always(u"insert"_s) },
    };
    // Every starting state is forced on every kind, including pairs that ordinary use may not
    // produce, such as a patient at "stock_pending".
    const QStringList starts { u"none"_s, u"insert"_s, u"update"_s, u"update_status"_s, u"stock_pending"_s };
    for (const WriteKind &kind : kinds) {
        for (const QString &start : starts) {
            // Names the kind and the starting operation in a failure, since the check below is one
            // line for all combinations.
            SCOPED_TRACE(std::string(kind.name) + " over " + start.toStdString());
            // The order matters: seeding leaves an operation of its own, so the chosen start is
            // set after it and before the write under test.
            kind.seed();
            setLocalOp(kind.table, kind.id, start);
            kind.write();
            // For example, switching a medicine off over "none" gives "update_status" and over
            // "insert" leaves "insert", while dispensing turns both into "stock_pending".
            EXPECT_EQ(text(u"SELECT local_op FROM %1 WHERE id = '%2'"_s.arg(kind.table, kind.id)),
                kind.expected(start));
        }
    }
}

TEST_F(PatientCareRepositories, DuplicateIsTheSameMobileOrTheSameNonEmptyCnic)
{
    // Two stored patients already share a mobile (both pulled from the backend, say).
    run(patients->registerPatient(patient(u"p1"_s, u"03001234567"_s, u"35202-1"_s), clinic, u"u1"_s));
    // Registering does not refuse a mobile already in use; checkDuplicate is a separate question
    // for the caller to ask.
    run(patients->registerPatient(patient(u"p2"_s, u"03001234567"_s), clinic, u"u1"_s));
    run(patients->registerPatient(patient(u"p3"_s, u"03111111111"_s, u"35202-9"_s), u"clinic-b"_s, u"u2"_s));

    // The CNIC is optional here, so a missing one and an empty one can be told apart.
    struct Case
    {
        const char *name;
        std::optional<QString> cnic;
        QString mobile;
        bool duplicate;
    };
    // The first case matches two stored patients and must still answer true. The empty CNIC must
    // not match p2, who has none. The fourth differs from a stored mobile by a leading space only,
    // so nothing is trimmed. The last matches p3 in both fields, but p3 belongs to clinic-b.
    const Case cases[] {
        { "shared mobile", std::nullopt, u"03001234567"_s, true },
        { "empty CNIC is checked by mobile alone", u""_s, u"03009999999"_s, false },
        { "same CNIC, other mobile", u"35202-1"_s, u"03009999999"_s, true },
        { "texts compared as stored", std::nullopt, u" 03001234567"_s, false },
        { "another clinic's patient", u"35202-9"_s, u"03111111111"_s, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(patients->checkDuplicate(clinic, c.cnic, c.mobile)), c.duplicate);
    }
}

// An edit writes the form's fields and must leave alone the two columns it has no say in,
// patient_number and created_by.
TEST_F(PatientCareRepositories, EditKeepsTheBackendNumberAndTheCreator)
{
    run(patients->registerPatient(patient(u"p1"_s, u"0300"_s), clinic, u"creator"_s));
    // The synchronisation writes back the backend's number.
    execute(u"UPDATE patients_table SET patient_number = 'P-0007', local_op = 'none' WHERE id = 'p1'"_s);

    // Built from the helper and not from the stored row, so it carries no patient number that
    // could overwrite "P-0007".
    Patient::Fields edited = patient(u"p1"_s, u"0301"_s).fields();
    edited.fullName = u"Amina Bibi"_s;
    run(patients->updatePatient(Patient(edited), clinic));

    const auto stored = run(patients->getPatientById(u"p1"_s, clinic));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fields().patientNumber, u"P-0007"_s);
    EXPECT_EQ(stored->fields().fullName, u"Amina Bibi"_s);
    // The time of the edit comes from the clock, 20 March 12:00, and not from the 1 March passed
    // in.
    EXPECT_EQ(stored->fields().updatedAt, clock.now());
    EXPECT_EQ(text(u"SELECT created_by FROM patients_table WHERE id = 'p1'"_s), u"creator"_s);
    EXPECT_EQ(text(u"SELECT local_op FROM patients_table WHERE id = 'p1'"_s), u"update"_s);
}

TEST_F(PatientCareRepositories, SearchTrimsAndIgnoresCaseAndABlankQueryGivesTheTwentyNewest)
{
    // Patient i is created on day i of March, so a higher number means newer. The mobiles are
    // padded to nine digits after "03" and none repeats.
    for (int i = 1; i <= 22; ++i)
        run(patients->registerPatient(patient(u"p%1"_s.arg(i), u"03%1"_s.arg(i, 9, 10, QChar(u'0')),
                                          std::nullopt, u"Patient %1"_s.arg(i), i),
            clinic, u"u1"_s));
    run(patients->registerPatient(
        patient(u"x"_s, u"0399"_s, std::nullopt, u"Zara Ahmed"_s, 23), clinic, u"u1"_s));

    // The blanks around the word are dropped and its case is ignored, so it finds "Zara Ahmed".
    const QList<Patient> found = run(patients->searchPatients(u"  zARA "_s, clinic));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->id, u"x"_s);
    EXPECT_EQ(found.first()->patientNumber, QString()); // none assigned yet

    // Only blanks remain, which trims to nothing and gives the newest patients instead of a
    // search.
    const QList<Patient> newest = run(patients->searchPatients(u"   "_s, clinic));
    ASSERT_EQ(newest.size(), 20);
    EXPECT_EQ(newest.first()->id, u"x"_s);
    // There are 23 patients. The newest is x from day 23, followed by p22 down to p4, which makes
    // 1 + 19 = 20; p3, p2 and p1 are cut off.
    EXPECT_EQ(newest.last()->id, u"p4"_s);
}

TEST_F(PatientCareRepositories, VisitRecordsItsDoctorAsCreator)
{
    run(visits->createVisit(visit(u"v1"_s, u"p1"_s, u"doctor-7"_s), clinic));
    // createVisit takes no user, so the visit's doctor is recorded as its creator.
    EXPECT_EQ(text(u"SELECT created_by FROM visits_table WHERE id = 'v1'"_s), u"doctor-7"_s);
    const QList<Visit> listed = run(visits->watchVisitsForPatient(u"p1"_s, clinic).first());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first()->chiefComplaint, u"Fever"_s);
    // The same patient id under another clinic finds nothing.
    EXPECT_TRUE(run(visits->watchVisitsForPatient(u"p1"_s, u"clinic-b"_s).first()).isEmpty());
}

// Line l2 names another prescription and no medicine. Both lines must still be stored under "rx1",
// in the caller's clinic and waiting for their own insert.
TEST_F(PatientCareRepositories, PrescriptionIsStoredWithItsLinesUnderItsOwnId)
{
    run(prescriptions->createPrescription(
        prescription(u"rx1"_s, u"v1"_s,
            { line(u"l1"_s, u"m1"_s, u"rx1"_s), line(u"l2"_s, std::nullopt, u"someone-else"_s) }),
        clinic));

    EXPECT_EQ(
        text(
            u"SELECT COUNT(*) FROM prescription_items_table WHERE prescription_id = 'rx1' AND clinic_id = 'clinic-a' AND local_op = 'insert'"_s),
        u"2"_s);
    // An empty text here stands for NULL: a line without a medicine id is allowed and keeps only
    // the medicine's name.
    EXPECT_EQ(text(u"SELECT medicine_id FROM prescription_items_table WHERE id = 'l2'"_s), QString());
    const auto stored = run(prescriptions->watchPrescriptionForVisit(u"v1"_s).first());
    ASSERT_TRUE(stored);
    // Watching by visit returns the prescription with its lines filled in.
    EXPECT_EQ(stored->fields().items.size(), 2);
}

// The trigger lets l1 and l2 through and stops l3, so empty tables afterwards mean that the
// prescription and the earlier lines were undone as well.
TEST_F(PatientCareRepositories, PrescriptionRollsBackWholeWhenALineFails)
{
    failWrites(u"prescription_items_table"_s, u"NEW.id = 'l3'"_s);
    const QString failure = failureOf(prescriptions->createPrescription(
        prescription(u"rx1"_s, u"v1"_s,
            { line(u"l1"_s, u"m1"_s, u"rx1"_s), line(u"l2"_s, u"m1"_s, u"rx1"_s),
                line(u"l3"_s, u"m1"_s, u"rx1"_s) }),
        clinic));
    // The database's own failure reaches the caller with its text, not just a flag.
    EXPECT_TRUE(failure.contains(u"disk is full"_s)) << failure.toStdString();
    EXPECT_EQ(text(u"SELECT COUNT(*) FROM prescriptions_table"_s), u"0"_s);
    EXPECT_EQ(text(u"SELECT COUNT(*) FROM prescription_items_table"_s), u"0"_s);
}

TEST_F(PatientCareRepositories, SecondPrescriptionForAVisitIsRefusedAndWritesNothing)
{
    run(prescriptions->createPrescription(
        prescription(u"rx1"_s, u"v1"_s, { line(u"l1"_s, u"m1"_s, u"rx1"_s) }), clinic));
    // The second attempt comes from another clinic and has a new prescription id, so the visit id
    // alone is enough for a refusal.
    EXPECT_EQ(failureOf(prescriptions->createPrescription(
                  prescription(u"rx2"_s, u"v1"_s, { line(u"l9"_s, u"m1"_s, u"rx2"_s) }), u"clinic-b"_s)),
        u"This visit already has a prescription."_s);
    EXPECT_EQ(text(u"SELECT COUNT(*) FROM prescriptions_table"_s), u"1"_s);
    // Still the one line of rx1; l9 was not left behind without a prescription.
    EXPECT_EQ(text(u"SELECT COUNT(*) FROM prescription_items_table"_s), u"1"_s);
}

} // namespace
} // namespace tovira::test
