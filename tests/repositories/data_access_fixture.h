#pragma once

#include "core/utils/clock.h"
#include "support/fake_clock.h"
#include "core/utils/date_time.h"
#include "models/lab_report.h"
#include "models/medicine.h"
#include "models/medicine_dispense.h"
#include "models/patient.h"
#include "models/prescription.h"
#include "models/visit.h"
#include "platform/providers/provider.h"
#include "services/local_db/app_database.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"
#include "support/await_task.h"

#include "models/qt_print.h"

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace tovira::test {

/// Runs a task to its end and rethrows its failure.
template<typename T>
T run(QCoro::Task<T> task)
{
    return await(std::move(task));
}

/// The text of the failure a task ends with; empty when it succeeds.
template<typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        run(std::move(task));
    } catch (const std::exception &error) {
        return failureText(std::current_exception());
    }
    return {};
}

/// A fixed local instant for records made by the tests.
inline DateTime at(int day, int hour = 9)
{
    return DateTime::fromLocal(QDate(2026, 3, day), QTime(hour, 0));
}

/// One encrypted local database in a temporary documents folder, closed at the end.
class DataAccessTest : public ::testing::Test
{
protected:
    FakeClock clock { at(20, 12) };
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<AppDatabase>(store, folder, clock);
    }
    void TearDown() override { run(database->close()); }

    /// Runs SQL on the open connection (a trigger that makes a chosen write fail).
    void execute(const QString &sql)
    {
        SqlConnection *connection = run(database->openedConnection());
        connection->execute(sql);
    }
    /// A trigger that fails every write of the table matching the condition, as a full disk would.
    void failWrites(
        const QString &table, const QString &when, const QString &event = QStringLiteral("INSERT"))
    {
        execute(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 WHEN %3 BEGIN SELECT RAISE(ABORT, "
                               "'database or disk is full'); END")
                    .arg(table, event, when));
    }
    /// The first column of the first row of a query, as text (a real in its shortest form); empty when
    /// there is no row or it is NULL.
    [[nodiscard]] QString text(const QString &sql)
    {
        SqlConnection *connection = run(database->openedConnection());
        const auto rows = connection->select(sql);
        if (rows.empty() || isNull(rows.front().at(0)))
            return {};
        const SqlValue &value = rows.front().at(0);
        if (const auto *real = std::get_if<double>(&value))
            return QString::number(*real);
        return std::holds_alternative<QString>(value) ? std::get<QString>(value)
                                                      : QString::number(std::get<qint64>(value));
    }
    [[nodiscard]] QString cacheFolder() const { return dir.filePath(QStringLiteral("lab_report_uploads")); }

    QTemporaryDir dir;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<FixedDocumentsFolder> folder = std::make_shared<FixedDocumentsFolder>(dir.path());
    std::shared_ptr<AppDatabase> database;
};

} // namespace tovira::test

namespace tovira::test {

inline Patient patient(const QString &id, const QString &mobile, std::optional<QString> cnic = std::nullopt,
    const QString &name = QStringLiteral("Amina Khan"), int day = 1)
{
    return Patient({ .id = id,
        .fullName = name,
        .mobile = mobile,
        .cnic = std::move(cnic),
        .createdAt = at(day),
        .updatedAt = at(day) });
}

inline Visit visit(
    const QString &id, const QString &patientId, std::optional<QString> doctorId = std::nullopt)
{
    return Visit({ .id = id,
        .patientId = patientId,
        .doctorId = std::move(doctorId),
        .visitDate = at(10),
        .chiefComplaint = QStringLiteral("Fever"),
        .createdAt = at(10),
        .updatedAt = at(10) });
}

inline PrescriptionItem line(
    const QString &id, std::optional<QString> medicineId, const QString &prescriptionId)
{
    return PrescriptionItem({ .id = id,
        .prescriptionId = prescriptionId,
        .medicineId = std::move(medicineId),
        .medicineNameSnapshot = QStringLiteral("Paracetamol"),
        .dosage = QStringLiteral("1 tablet"),
        .createdAt = at(10) });
}

inline Prescription prescription(
    const QString &id, const QString &visitId, QList<PrescriptionItem> items = {})
{
    return Prescription({ .id = id,
        .visitId = visitId,
        .patientId = QStringLiteral("p1"),
        .prescriptionDate = at(10),
        .createdAt = at(10),
        .items = std::move(items) });
}

inline Medicine medicine(const QString &id, const QString &name, qint64 stock,
    std::optional<qint64> threshold = std::nullopt, bool active = true)
{
    return Medicine({ .id = id,
        .medicineName = name,
        .isActive = active,
        .stockQuantity = stock,
        .lowStockThreshold = threshold,
        .createdAt = at(1),
        .updatedAt = at(1) });
}

inline MedicineDispense dispense(const QString &id, const QString &medicineId, qint64 quantity, int day = 10)
{
    return MedicineDispense({ .id = id,
        .medicineId = medicineId,
        .medicineNameSnapshot = QStringLiteral("Med"),
        .quantityDispensed = quantity,
        .dispensedAt = at(day),
        .createdAt = at(day) });
}

inline LabReport labReport(const QString &id, const QString &patientId, std::optional<QString> fileName)
{
    return LabReport({ .id = id,
        .patientId = patientId,
        .reportType = QStringLiteral("Blood Test"),
        .fileName = std::move(fileName),
        .createdAt = at(10),
        .updatedAt = at(10) });
}

} // namespace tovira::test
