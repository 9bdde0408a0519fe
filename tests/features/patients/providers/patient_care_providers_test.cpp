/*
 * Runs the patient, visit, prescription, medicine, pharmacy and lab providers in a real container,
 * signed out and signed in as a fixed doctor. Writes go through the repositories or the state
 * holders, and results come back through the list, count and family providers that screens listen
 * to. Live values arrive later than the write that caused them, so tests wait on a condition
 * before checking. A test that needs a session calls signIn() first and then reads the holders it
 * uses.
 */
#include "support/bound_list_model.h"
#include "support/local_session_fixture.h"

#include "features/billing/providers/invoice_providers.h"
#include "features/lab_reports/providers/lab_report_providers.h"
#include "features/medicines/providers/medicine_list_model.h"
#include "features/medicines/providers/medicine_providers.h"
#include "features/patients/providers/patient_list_models.h"
#include "features/patients/providers/patient_providers.h"
#include "features/pharmacy/providers/pharmacy_providers.h"
#include "features/visits/providers/prescription_providers.h"
#include "features/visits/providers/visit_providers.h"

#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

// The id user-1 matters: it is the doctor id expected on visits and prescriptions saved without
// one.
UserProfile doctor(const QString &clinicId)
{
    return UserProfile({ .id = u"user-1"_s,
        .fullName = u"Dr. Sana"_s,
        .email = u"sana@example.com"_s,
        .role = UserRole::doctor,
        .clinicId = clinicId });
}

/// A container over a temporary documents folder with the session replaced by a fixed one.
class PatientCareProviders : public LocalSessionTest
{
protected:
    // The subscription is held until the future has ended, so the provider has a listener for as
    // long as its first value is awaited.
    template<class P>
    auto valueOf(const P &provider)
    {
        auto subscription = container.listen(provider, [](const auto &) {});
        return run(container.future(provider));
    }
};

// Signed out, lists come back empty and figures zero instead of failing, and the dashboard keeps
// both its keys with 0. Asking for a single patient is different: there is no empty answer for it,
// so it fails with a message.
TEST_F(PatientCareProviders, SignedOutEveryListIsEmptyAndEveryFigureZeroWithoutADatabase)
{
    EXPECT_TRUE(valueOf(patientSearchProvider).isEmpty());
    EXPECT_TRUE(valueOf(recentPatientsProvider).isEmpty());
    EXPECT_TRUE(valueOf(patientVisitsProvider(u"p1"_s)).isEmpty());
    EXPECT_TRUE(valueOf(upcomingFollowUpsProvider).isEmpty());
    EXPECT_TRUE(valueOf(allMedicinesProvider).isEmpty());
    EXPECT_TRUE(valueOf(medicineSearchProvider(u"pa"_s)).isEmpty());
    EXPECT_TRUE(valueOf(lowStockMedicinesProvider).isEmpty());
    EXPECT_TRUE(valueOf(trackedMedicinesProvider).isEmpty());
    EXPECT_TRUE(valueOf(recentDispensesProvider).isEmpty());
    EXPECT_TRUE(valueOf(labReportsProvider).isEmpty());
    EXPECT_TRUE(valueOf(patientLabReportsProvider(u"p1"_s)).isEmpty());
    EXPECT_TRUE(valueOf(patientVisitPrescriptionsProvider(u"p1"_s)).byVisit.isEmpty());
    EXPECT_TRUE(valueOf(patientInvoicesProvider(u"p1"_s)).isEmpty());
    EXPECT_EQ(valueOf(todayVisitsCountProvider), 0);
    EXPECT_TRUE(valueOf(visitTypeCountsProvider).isEmpty());
    EXPECT_EQ(valueOf(dashboardStatsProvider),
        (OrderedCounts { { u"totalPatients"_s, 0 }, { u"newPatientsToday"_s, 0 } }));
    EXPECT_EQ(failureOf(container.future(patientByIdProvider(u"p1"_s))), u"You must be logged in."_s);

    // Comes after all the reads, because any of them could have opened the database. Neither the
    // provider nor its file may exist by now.
    EXPECT_FALSE(container.exists(appDatabaseProvider));
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(AppDatabase::fileName)));
}

TEST_F(PatientCareProviders, LiveListFollowsWritesOfItsOwnClinicOnly)
{
    signIn(doctor(u"clinic-a"_s));
    test::BoundListModel<PatientListModel> model(container, recentPatientsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading(); }, 20000));
    EXPECT_EQ(model.count(), 0);
    QStringList delivered;
    // Connected after the first load and gathering the ids of each delivery, so a foreign row that
    // appeared briefly and vanished again would still be noticed. The final list alone would not
    // show it.
    QObject::connect(&model, &RecordListModel::rowsDelivered, [&] {
        for (const Patient &row : model.records())
            delivered.append(row->id);
    });

    auto repository = container.read(patientRepositoryProvider);
    run(repository->registerPatient(patient(u"other"_s, u"0311"_s), u"clinic-b"_s, u"user-2"_s));
    run(repository->registerPatient(
        patient(u"own"_s, u"0300"_s, std::nullopt, u"Bilal Raza"_s), u"clinic-a"_s, u"user-1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 1; }, 20000));
    // The list answers writes in order, so once a later write of the clinic's own has arrived,
    // every delivery after the other clinic's write has come too.
    run(repository->registerPatient(patient(u"later"_s, u"0322"_s), u"clinic-a"_s, u"user-1"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 2; }, 20000));
    EXPECT_FALSE(delivered.contains(u"other"_s)) << delivered.join(u',').toStdString();
    // Looks up which row is the wanted one, so the test does not depend on the order of the two
    // patients.
    const QModelIndex first = model.index(model.records().at(0)->id == u"own"_s ? 0 : 1);
    EXPECT_EQ(model.data(first, PatientListModel::IdRole).toString(), u"own"_s);
    EXPECT_EQ(model.data(first, PatientListModel::FullNameRole).toString(), u"Bilal Raza"_s);
    // A patient without a number gives an empty text for that role.
    EXPECT_EQ(model.data(first, PatientListModel::PatientNumberRole).toString(), QString());
}

TEST_F(PatientCareProviders, RegistrationRefusesSignedOutAndDuplicates)
{
    auto notifier = container.read(patientRegistrationProvider);
    run(notifier->registerPatient(patient(u"p1"_s, u"0300"_s)));
    EXPECT_EQ(notifier->state().errorMessage, u"You must be logged in to register a patient."_s);
    EXPECT_FALSE(notifier->state().isLoading);

    signIn(doctor(u"clinic-a"_s));
    // Fetched again after signing in, so the test works with the notifier the container holds for
    // the new session.
    notifier = container.read(patientRegistrationProvider);
    run(notifier->registerPatient(patient(u"p1"_s, u"0300"_s)));
    ASSERT_TRUE(notifier->state().patient);
    EXPECT_EQ(notifier->patientId(), u"p1"_s);
    EXPECT_FALSE(notifier->state().errorMessage);

    // Another id with the same mobile 0300 is enough for a refusal. The state then drops the
    // patient saved before, so a caller cannot take p1 for the result of this attempt, and p2 is
    // not written.
    run(notifier->registerPatient(patient(u"p2"_s, u"0300"_s, u""_s)));
    EXPECT_EQ(notifier->state().errorMessage, u"A patient with this mobile or CNIC already exists."_s);
    EXPECT_FALSE(notifier->state().patient);
    EXPECT_FALSE(run(container.read(patientRepositoryProvider)->getPatientById(u"p2"_s, u"clinic-a"_s)));
    notifier->reset();
    EXPECT_FALSE(notifier->state().errorMessage);
}

// Neither record names a doctor, so both have to take user-1 from the session. The prescription is
// watched from before it exists, to show that the visit's provider delivers it later.
TEST_F(PatientCareProviders, VisitAndPrescriptionWithoutADoctorGoToTheSignedInUser)
{
    signIn(doctor(u"clinic-a"_s));
    auto visits = container.read(visitCreationProvider);
    run(visits->createVisit(visit(u"v1"_s, u"p1"_s)));
    ASSERT_TRUE(visits->state().visit);
    EXPECT_EQ(visits->state().visit->fields().doctorId, u"user-1"_s);

    std::optional<Prescription> seen;
    // The value is itself optional: hasValue() says that loading has ended, and the content says
    // whether there is a prescription. An empty `seen` therefore means something only after the
    // wait below.
    auto watch = container.listen(visitPrescriptionProvider(u"v1"_s), [&](const auto &value) {
        if (value.hasValue())
            seen = value.value();
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return container.read(visitPrescriptionProvider(u"v1"_s)).hasValue(); }, 20000));
    EXPECT_FALSE(seen);

    auto prescriptions = container.read(prescriptionCreationProvider);
    run(prescriptions->create(prescription(u"rx1"_s, u"v1"_s, { line(u"l1"_s, u"m1"_s, u"rx1"_s) })));
    EXPECT_EQ(prescriptions->state().prescription->fields().doctorId, u"user-1"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, 20000));
    EXPECT_EQ(seen->fields().items.size(), 1);

    // A new prescription id does not help: the rule is one prescription per visit, and v1 already
    // has rx1.
    run(prescriptions->create(prescription(u"rx2"_s, u"v1"_s)));
    EXPECT_EQ(prescriptions->state().errorMessage, u"This visit already has a prescription."_s);
}

// Sets up one visit of each kind: v1 has one prescription, v2 none, v3 two, and v4 belongs to
// another patient. The combined provider must agree with the provider of each single visit for all
// of them.
TEST_F(PatientCareProviders, PatientPrescriptionsAreWhatEachVisitsOwnProviderGives)
{
    signIn(doctor(u"clinic-a"_s));
    auto visits = container.read(visitCreationProvider);
    for (const auto &[id, patientId] : { std::pair(u"v1"_s, u"p1"_s), std::pair(u"v2"_s, u"p1"_s),
             std::pair(u"v3"_s, u"p1"_s), std::pair(u"v4"_s, u"p2"_s) })
        run(visits->createVisit(visit(id, patientId)));
    auto prescriptions = container.read(prescriptionCreationProvider);
    run(prescriptions->create(prescription(
        u"rx1"_s, u"v1"_s, { line(u"l1"_s, u"m1"_s, u"rx1"_s), line(u"l2"_s, std::nullopt, u"rx1"_s) })));
    run(prescriptions->create(prescription(u"rx4"_s, u"v4"_s, { line(u"l4"_s, u"m1"_s, u"rx4"_s) })));
    // v3 breaks the one-prescription rule, as rows pulled from elsewhere could.
    auto database = container.read(appDatabaseProvider);
    // Written straight to the table because the creation provider would refuse the second
    // prescription for v3.
    for (const QString &id : { u"rx3a"_s, u"rx3b"_s }) {
        run(database->upsertRow(database->prescriptionsTable(),
            PrescriptionsTableCompanion::insert({ .id = id,
                .clinicId = u"clinic-a"_s,
                .visitId = u"v3"_s,
                .patientId = u"p1"_s,
                .prescriptionDate = at(10),
                .createdAt = at(10) })));
    }

    const PatientVisitPrescriptions own = valueOf(patientVisitPrescriptionsProvider(u"p1"_s));
    // Only v1 has a clear answer. The visit without a prescription is simply missing from the map,
    // while the one with two is named in ambiguousVisits, so the two cases can be told apart.
    EXPECT_EQ(own.byVisit.keys(), QList<QString> { u"v1"_s });
    EXPECT_EQ(own.ambiguousVisits, QSet<QString> { u"v3"_s });
    // Compares the whole prescription, so both ways of reading it must give equal content.
    EXPECT_EQ(own.byVisit.value(u"v1"_s), valueOf(visitPrescriptionProvider(u"v1"_s)));
    EXPECT_FALSE(valueOf(visitPrescriptionProvider(u"v2"_s)));
    // For v3 the single-visit provider ends in an error instead of picking one of the two rows, so
    // its state is polled for that error.
    auto ambiguous = container.listen(visitPrescriptionProvider(u"v3"_s), [](const auto &) {});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return container.read(visitPrescriptionProvider(u"v3"_s)).hasError(); }, 20000));
    EXPECT_EQ(valueOf(patientVisitPrescriptionsProvider(u"p2"_s)).byVisit.keys(), QList<QString> { u"v4"_s });
}

// Having a threshold is what counts, not being low: m3 is tracked with 5 in stock against 2. m1 is
// passed over for want of a threshold, and m4 has one but comes third, after the limit of two.
TEST_F(PatientCareProviders, TrackedMedicinesAreTheFirstTwoWithAThreshold)
{
    signIn(doctor(u"clinic-a"_s));
    auto form = container.read(medicineFormProvider);
    EXPECT_TRUE(run(form->createMedicine(medicine(u"m1"_s, u"Amoxil"_s, 5))));
    EXPECT_TRUE(run(form->createMedicine(medicine(u"m2"_s, u"Brufen"_s, 5, 10))));
    EXPECT_TRUE(run(form->createMedicine(medicine(u"m3"_s, u"Calpol"_s, 5, 2))));
    EXPECT_TRUE(run(form->createMedicine(medicine(u"m4"_s, u"Disprin"_s, 5, 1))));

    test::BoundListModel<MedicineListModel> model(container, trackedMedicinesProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.count() == 2; }, 20000));
    EXPECT_EQ(model.data(model.index(0), MedicineListModel::IdRole).toString(), u"m2"_s);
    EXPECT_EQ(model.data(model.index(1), MedicineListModel::IdRole).toString(), u"m3"_s);
}

// Each holder answers true or false and keeps the text for the user in errorText(). The tests
// cover a missing session first, then a missing medicine, then an upload that succeeds.
TEST_F(PatientCareProviders, StateHoldersWithoutARecordAnswerFalseWithTheirText)
{
    auto dispense = container.read(dispenseFormProvider);
    // The full name is needed because the local variable `dispense` hides the builder function of
    // the same name.
    EXPECT_FALSE(run(dispense->dispense(tovira::test::dispense(u"d1"_s, u"m1"_s, 1))));
    EXPECT_EQ(dispense->errorText(), u"You must be logged in to dispense medicine."_s);
    auto labs = container.read(labReportActionProvider);
    EXPECT_FALSE(run(
        labs->uploadAndCreate({ .fileName = u"a.pdf"_s, .patientId = u"p1"_s, .reportType = u"X-Ray"_s })));
    EXPECT_EQ(labs->errorText(), u"You must be logged in to upload a lab report."_s);

    signIn(doctor(u"clinic-a"_s));
    dispense = container.read(dispenseFormProvider);
    EXPECT_FALSE(run(dispense->dispense(tovira::test::dispense(u"d1"_s, u"gone"_s, 1))));
    EXPECT_EQ(dispense->errorText(), u"Medicine not found."_s);
    // A batch answers true and leaves no error for the same missing medicine that made the single
    // call fail, so callers cannot read its result as proof that each medicine was found.
    EXPECT_TRUE(run(dispense->dispenseBatch({ tovira::test::dispense(u"d2"_s, u"gone"_s, 1) })));
    EXPECT_FALSE(dispense->state().errorMessage);

    labs = container.read(labReportActionProvider);
    // Now with a session and file bytes the upload is accepted, and the patient's list holds one
    // report. Its status "pending" was not passed in by the caller.
    EXPECT_TRUE(run(labs->uploadAndCreate({ .bytes = QByteArray("%PDF"),
        .fileName = u"a.pdf"_s,
        .patientId = u"p1"_s,
        .reportType = u"X-Ray"_s })));
    const QList<LabReport> reports = valueOf(patientLabReportsProvider(u"p1"_s));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first()->status, u"pending"_s);
    EXPECT_EQ(reports.first()->fileName, u"a.pdf"_s);
}

} // namespace
} // namespace tovira::test
