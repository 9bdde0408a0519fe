#include "services/local_db/patient_search_index.h"
#include "services/local_db/platform/raw_sqlite_connection.h"

#include "sql_test_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

const DateTime base = DateTime::fromSecondsSinceEpoch(1'700'000'000);

struct PatientSeed
{
    QString id;
    QString name;
    QString mobile;
    std::optional<QString> number;
    std::optional<QString> cnic;
};

// Names with mixed case, Urdu, a non-ASCII capital, LIKE wildcards and a double quote.
const QList<PatientSeed> seeds = {
    { u"p1"_s, u"Amina Khan"_s, u"0300-1112223"_s, u"P-0001"_s, u"35202-1234567-1"_s },
    { u"p2"_s, u"AMIR Ali"_s, u"0301-5556667"_s, u"P-0002"_s, std::nullopt },
    { u"p3"_s, u"Kamil Shah"_s, u"0321-0000001"_s, std::nullopt, u"42101-7654321-3"_s },
    { u"p4"_s, u"Ali_Raza"_s, u"0333-4445556"_s, u"P-0004"_s, std::nullopt },
    { u"p5"_s, u"Sana 100%"_s, u"0345-9998887"_s, u"P-0005"_s, std::nullopt },
    { u"p6"_s, u"عائشہ خان"_s, u"0300-7778889"_s, u"P-0006"_s, std::nullopt },
    { u"p7"_s, u"عمران احمد"_s, u"0312-1212121"_s, u"P-0007"_s, std::nullopt },
    { u"p8"_s, u"ZOË Müller"_s, u"0300-3334445"_s, u"P-0008"_s, std::nullopt },
    { u"p9"_s, u"Zoë \"Zee\" Shah"_s, u"0300-0000009"_s, u"P-0009"_s, std::nullopt },
};

class PatientSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        f.db = std::make_unique<AppDatabase>(store, folder, f.clock);
        int order = 0;
        for (const PatientSeed &seed : seeds)
            add(seed, ++order);
        add({ u"other"_s, u"Amina Other Clinic"_s, u"0300-1"_s, std::nullopt, std::nullopt }, 99, u"c2"_s);
    }

    void add(const PatientSeed &seed, int order, const QString &clinic = u"c1"_s)
    {
        auto changes = PatientsTableCompanion::insert({ .id = seed.id,
            .clinicId = clinic,
            .fullName = seed.name,
            .mobile = seed.mobile,
            .createdAt = base.addSecs(order),
            .updatedAt = base });
        changes.patientNumber = seed.number;
        changes.cnic = seed.cnic;
        test::await(f.db->upsertRow(f.db->patientsTable(), changes));
    }

    QStringList searchIds(const QString &text)
    {
        QStringList ids;
        for (const auto &row : test::await(f.db->watchPatients(u"c1"_s, text).first()))
            ids.append(row.id);
        return ids;
    }

    /// The search as a plain scan with the same filter and order, through the raw connection.
    QStringList scanIds(const QString &text)
    {
        SqlConnection *connection = test::await(f.db->openedConnection());
        const QString pattern = u'%' + text.trimmed() + u'%';
        QStringList ids;
        for (const SqlRow &row :
            connection->select(u"SELECT id FROM patients_table WHERE clinic_id = 'c1' AND (full_name LIKE ?1 "
                               u"OR mobile LIKE ?1 "
                               u"OR patient_number LIKE ?1 OR cnic LIKE ?1) ORDER BY created_at DESC;"_s,
                { SqlValue(pattern) }))
            ids.append(readText(row.at(0), u"id"));
        return ids;
    }

    SqlConnection &connection() { return *test::await(f.db->openedConnection()); }

    /// Keys whose row hint no longer leads to their patient.
    qint64 staleHints()
    {
        return readInteger(
            connection()
                .select(u"SELECT COUNT(*) FROM patient_search_keys k LEFT JOIN patients_table p "
                        u"ON p.rowid = k.row_hint AND p.id = k.patient_id WHERE p.id IS NULL;"_s)
                .front()
                .at(0),
            u"count");
    }

    /// The index's own merging at each commit: 4 (the engine's default) unless a batch left it off.
    qint64 automerge()
    {
        const auto rows = connection().select(u"SELECT v FROM patient_search_config WHERE k = 'automerge';"_s);
        return rows.empty() ? 4 : readInteger(rows.front().at(0), u"automerge");
    }
    void reopen()
    {
        test::await(f.db->close());
        f.db = std::make_unique<AppDatabase>(store, folder, f.clock);
    }

    test::QueriesFixture f;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FixedDocumentsFolder> folder = std::make_shared<FixedDocumentsFolder>(f.dir.path());
};

const QStringList fragments = {
    u"ami"_s, // common, across cases
    u"Kamil"_s, // rare
    u"xyz"_s, // none
    u"al"_s, // two letters: the plain scan
    u"a"_s,
    u"خان"_s, // Urdu
    u"عمران"_s,
    u"%"_s, // wildcards keep their LIKE meaning
    u"0%"_s, u"i_R"_s, u"_"_s,
    u"aMi"_s, // mixed case
    u"AMINA KHAN"_s,
    u"zoë"_s, // LIKE folds ASCII only: "ZOË" does not match, the index must not add it
    u"Müller"_s,
    u"\"Zee\""_s, // a double quote inside the text
    u"0300-"_s, u"P-000"_s, u"35202-123"_s,
    u"  Amina  "_s, // trimmed
    u"na K"_s, // across a space
    u"Other"_s, // another clinic's patient only
};

TEST_F(PatientSearch, GivesTheRowsAndOrderOfAPlainScanForEveryFragment)
{
    // Patients made in the same second, as a batch makes them: the later row comes first.
    for (const QString &id : { u"t1"_s, u"t2"_s, u"t3"_s })
        add({ id, u"Samina Tie "_s + id, u"0311-"_s + id, std::nullopt, std::nullopt }, 5);
    EXPECT_EQ(searchIds(u"Tie"_s), (QStringList { u"t3"_s, u"t2"_s, u"t1"_s }));
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
    EXPECT_EQ(searchIds(u"ami"_s), (QStringList { u"t3"_s, u"t2"_s, u"t1"_s, u"p3"_s, u"p2"_s, u"p1"_s }));
    EXPECT_EQ(searchIds(u"zoë"_s), QStringList { u"p9"_s });
}

TEST_F(PatientSearch, FollowsInsertsUpdatesAndDeletes)
{
    EXPECT_EQ(searchIds(u"Kamil"_s), QStringList { u"p3"_s });
    add({ u"p3"_s, u"Kamran Shah"_s, u"0321-0000001"_s, std::nullopt, std::nullopt }, 3);
    EXPECT_TRUE(searchIds(u"Kamil"_s).isEmpty());
    EXPECT_EQ(searchIds(u"Kamran"_s), QStringList { u"p3"_s });
    EXPECT_TRUE(searchIds(u"42101"_s).isEmpty());

    test::await(f.db->deleteRows(f.db->patientsTable(), columnEquals(f.db->patientsTable().id(), u"p3"_s)));
    EXPECT_TRUE(searchIds(u"Kamran"_s).isEmpty());
    add({ u"p10"_s, u"Kamila Noor"_s, u"0399-1"_s, std::nullopt, std::nullopt }, 10);
    EXPECT_EQ(searchIds(u"Kamil"_s), QStringList { u"p10"_s });
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
}

TEST_F(PatientSearch, ABatchWithDeferredUpkeepLeavesTheIndexExact)
{
    // New patients, a renamed one, a deleted one, one added and deleted again, one renamed
    // twice: the index after the batch must be what the triggers would have made.
    const auto write = [&](const PatientSeed &seed, int order) -> QCoro::Task<> {
        auto changes = PatientsTableCompanion::insert({ .id = seed.id,
            .clinicId = u"c1"_s,
            .fullName = seed.name,
            .mobile = seed.mobile,
            .createdAt = base.addSecs(order),
            .updatedAt = base });
        auto writing = f.db->upsertRow(f.db->patientsTable(), changes);
        co_await std::move(writing);
    };
    const auto &patients = f.db->patientsTable();
    test::await(f.db->transaction([&]() -> QCoro::Task<> {
        PatientSearchIndex::BulkScope deferred(connection());
        EXPECT_EQ(connection()
                      .select(u"SELECT 1 FROM sqlite_temp_master WHERE name = 'patient_search_touched';"_s)
                      .size(),
            1u)
            << "the upkeep is deferred";
        for (int i = 0; i < 5; ++i) {
            auto adding
                = write({ u"b%1"_s.arg(i), u"Batch Kamal %1"_s.arg(i), u"0399-%1"_s.arg(i), {}, {} }, 20 + i);
            co_await std::move(adding);
        }
        auto renaming = write({ u"p1"_s, u"Rubina Khan"_s, u"0300-1112223"_s, {}, {} }, 1);
        co_await std::move(renaming);
        auto renamingAgain = write({ u"b0"_s, u"Batch Nadia"_s, u"0399-0"_s, {}, {} }, 20);
        co_await std::move(renamingAgain);
        auto deleting = f.db->deleteRows(patients, columnEquals(patients.id(), u"p3"_s));
        co_await std::move(deleting);
        auto deletingNew = f.db->deleteRows(patients, columnEquals(patients.id(), u"b4"_s));
        co_await std::move(deletingNew);
        deferred.finish();
    }));
    const QStringList batchFragments
        = { u"Kamal"_s, u"Kamil"_s, u"Amina"_s, u"Rubina"_s, u"Nadia"_s, u"Batch"_s, u"0399"_s, u"Khan"_s };
    for (const QString &fragment : fragments + batchFragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
    EXPECT_EQ(searchIds(u"Kamal"_s), (QStringList { u"b3"_s, u"b2"_s, u"b1"_s }));

    // The triggers are back: a write after the batch is found at once, and the opening finds
    // the index complete (it would make it again otherwise, hiding a fault here).
    add({ u"p20"_s, u"Kamal Late"_s, u"0399-9"_s, std::nullopt, std::nullopt }, 40);
    EXPECT_EQ(searchIds(u"Kamal"_s), (QStringList { u"p20"_s, u"b3"_s, u"b2"_s, u"b1"_s }));
    const auto triggerCount = [&] {
        return readInteger(connection()
                               .select(u"SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                                       u"name LIKE 'patient_search_%';"_s)
                               .front()
                               .at(0),
            u"count");
    };
    EXPECT_EQ(triggerCount(), 3);
    EXPECT_EQ(
        readInteger(connection().select(u"SELECT COUNT(*) FROM sqlite_temp_master;"_s).front().at(0), u"n"),
        0);
    EXPECT_EQ(automerge(), 4) << "the batch turns the index's own merging back on";
}

// A batch's entries are made from its own ids: a statement walking every patient to find them
// (as the planner chose with no statistics) costs a large clinic 40-180 ms a slice.
TEST_F(PatientSearch, ABatchsUpkeepReadsNoPatientOutsideTheBatch)
{
    constexpr int others = 300;
    test::await(f.db->transaction([&]() -> QCoro::Task<> {
        for (int i = 0; i < others; ++i) {
            auto adding = f.db->upsertRow(f.db->patientsTable(),
                PatientsTableCompanion::insert({ .id = u"o%1"_s.arg(i),
                    .clinicId = u"c1"_s,
                    .fullName = u"Other %1"_s.arg(i),
                    .mobile = u"0311-%1"_s.arg(i),
                    .createdAt = base.addSecs(100 + i),
                    .updatedAt = base }));
            co_await std::move(adding);
        }
    }));
    // Each statement's steps of a walk over a whole table, as it ends.
    struct Walk
    {
        QString sql;
        int steps;
    };
    std::vector<Walk> walks;
    const auto collect = [](unsigned, void *context, void *statement, void *) {
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        static_cast<std::vector<Walk> *>(context)->push_back({ QString::fromUtf8(sqlite3_sql(stmt)),
            sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) });
        return 0;
    };
    const std::vector<std::pair<const char *, bool>> endings
        = { { "in one go", false }, { "in slices", true } };
    for (const auto &[ending, sliced] : endings) {
        SCOPED_TRACE(ending);
        const QString name = sliced ? u"Rubina Sliced"_s : u"Rubina Whole"_s;
        test::await(f.db->transaction([&]() -> QCoro::Task<> {
            PatientSearchIndex::BulkScope deferred(connection());
            auto renaming = f.db->upsertRow(f.db->patientsTable(),
                PatientsTableCompanion::insert({ .id = u"p1"_s,
                    .clinicId = u"c1"_s,
                    .fullName = name,
                    .mobile = u"0300-1112223"_s,
                    .createdAt = base.addSecs(1),
                    .updatedAt = base }));
            co_await std::move(renaming);
            walks.clear();
            sqlite3_trace_v2(connection().handle(), SQLITE_TRACE_PROFILE, collect, &walks);
            if (sliced) {
                while (!deferred.finishSome(100)) { }
            } else {
                deferred.finish();
            }
            sqlite3_trace_v2(connection().handle(), 0, nullptr, nullptr);
        }));
        EXPECT_EQ(searchIds(name), QStringList { u"p1"_s });
        for (const Walk &walk : walks)
            EXPECT_LT(walk.steps, others) << walk.sql.toStdString();
    }
}

TEST_F(PatientSearch, ABatchRolledBackOrOutsideATransactionKeepsTheTriggers)
{
    const auto &patients = f.db->patientsTable();
    EXPECT_THROW(test::await(f.db->transaction([&]() -> QCoro::Task<> {
        PatientSearchIndex::BulkScope deferred(connection());
        auto deleting = f.db->deleteRows(patients, columnEquals(patients.id(), u"p3"_s));
        co_await std::move(deleting);
        throw SqlError(u"merge failed"_s);
    })),
        SqlError);
    EXPECT_EQ(searchIds(u"Kamil"_s), QStringList { u"p3"_s });
    EXPECT_EQ(automerge(), 4) << "the rollback takes the paused merging with it";

    {
        PatientSearchIndex::BulkScope outside(connection());
        add({ u"p30"_s, u"Kamila Outside"_s, u"0399-3"_s, std::nullopt, std::nullopt }, 50);
    }
    EXPECT_EQ(searchIds(u"Kamil"_s), (QStringList { u"p30"_s, u"p3"_s }));
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
}

TEST_F(PatientSearch, AnIndexWithAPartMissingOrOfAnEarlierLayoutIsRebuiltAtTheNextOpening)
{
    // Take one patient's entry away behind the triggers' back: the index is what the search
    // reads, so the patient drops out of a 3-letter search but not of a 2-letter scan. The
    // opening reads no patient to check the index, so it stays so...
    connection().execute(u"DELETE FROM patient_search WHERE rowid = (SELECT doc FROM patient_search_keys "
                         u"WHERE patient_id = 'p1');"
                         u"DELETE FROM patient_search_keys WHERE patient_id = 'p1';"_s);
    EXPECT_EQ(searchIds(u"Amina"_s), QStringList {});
    EXPECT_EQ(searchIds(u"Am"_s), (QStringList { u"p3"_s, u"p2"_s, u"p1"_s }));
    reopen();
    EXPECT_EQ(searchIds(u"Amina"_s), QStringList {}) << "an index in order is not made again";

    // ...until the index is of an earlier layout.
    connection().execute(u"UPDATE patient_search_state SET layout = layout - 1;"_s);
    reopen();
    EXPECT_EQ(searchIds(u"Amina"_s), QStringList { u"p1"_s });

    // A batch that never put a trigger back: what it wrote is missing until the next opening.
    connection().execute(u"DROP TRIGGER patient_search_after_insert;"_s);
    add({ u"p40"_s, u"Kamil Late"_s, u"0399-4"_s, std::nullopt, std::nullopt }, 60);
    EXPECT_EQ(searchIds(u"Kamil"_s), QStringList { u"p3"_s });
    reopen();
    EXPECT_EQ(searchIds(u"Kamil"_s), (QStringList { u"p40"_s, u"p3"_s }));

    for (const QString &part :
        { u"DROP TABLE patient_search_state;"_s, u"DROP TABLE patient_search_keys;"_s }) {
        connection().execute(part);
        reopen();
        for (const QString &fragment : fragments)
            EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
    }
    PatientSearchIndex::drop(connection());
    reopen();
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
}

TEST_F(PatientSearch, SurvivesTheEncryptingConversionAndAVacuumThatRenumberRows)
{
    // A plaintext file as an older release left it: rows with gaps in their implicit row ids,
    // which the export and VACUUM renumber.
    test::await(f.db->close());
    const QString path = QDir(f.dir.path()).filePath(AppDatabase::fileName);
    for (const QString &suffix : { u""_s, u"-wal"_s, u"-shm"_s })
        QFile::remove(path + suffix);
    {
        RawSqliteConnection raw = RawSqliteConnection::open(path);
        SqlConnection plain(raw.release());
        for (const TableDescription *table : f.db->allSchemaEntities())
            plain.execute(table->createTableStatement());
        plain.execute(u"PRAGMA user_version = %1;"_s.arg(AppDatabase::schemaVersion));
        ASSERT_TRUE(PatientSearchIndex::ensure(plain));
        int order = 0;
        for (const PatientSeed &seed : seeds) {
            plain.run(u"INSERT INTO patients_table (id, clinic_id, patient_number, full_name, mobile, cnic, "
                      u"created_at, updated_at) VALUES (?, 'c1', ?, ?, ?, ?, ?, 0);"_s,
                { seed.id, seed.number ? SqlValue(*seed.number) : SqlValue(), seed.name, seed.mobile,
                    seed.cnic ? SqlValue(*seed.cnic) : SqlValue(), qint64(1'700'000'000 + ++order) });
            plain.run(
                u"INSERT INTO patients_table (id, clinic_id, full_name, mobile, created_at, updated_at) "
                u"VALUES (?, 'c1', 'gap', '0', 0, 0);"_s,
                { u"gap"_s + seed.id });
        }
        plain.execute(u"DELETE FROM patients_table WHERE id LIKE 'gap%';"_s);
    }
    reopen();
    ASSERT_EQ(searchIds(u"Kamil"_s), QStringList { u"p3"_s });
    const QByteArray header = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(16) : QByteArray();
    }();
    EXPECT_NE(header, QByteArray("SQLite format 3\0", 16)) << "the file was converted";
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();

    // New gaps before surviving rows, then a VACUUM.
    test::await(f.db->deleteRows(f.db->patientsTable(), columnEquals(f.db->patientsTable().id(), u"p1"_s)));
    connection().execute(u"VACUUM;"_s);
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();

    // Row ids renumbered behind the index's back, as either may do: the keys' row hints lead
    // nowhere, and the first search makes them again.
    connection().execute(u"UPDATE patients_table SET rowid = rowid + 1000;"_s);
    ASSERT_GT(staleHints(), 0);
    EXPECT_EQ(searchIds(u"ami"_s), scanIds(u"ami"_s));
    EXPECT_EQ(staleHints(), 0);
    for (const QString &fragment : fragments)
        EXPECT_EQ(searchIds(fragment), scanIds(fragment)) << fragment.toStdString();
}

} // namespace
} // namespace tovira
