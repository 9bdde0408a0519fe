#pragma once

#include "write_log.h"

#include "repositories/appointment_repository.h"
#include "repositories/expense_repository.h"
#include "repositories/invoice_repository.h"
#include "repositories/medicine_repository.h"
#include "repositories/patient_repository.h"
#include "repositories/pharmacy_repository.h"
#include "repositories/visit_repository.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <random>

namespace tovira::faults {

/// The writes of one device, made through the repositories the screens use, each recorded in
/// the write log before it starts and once it returned. It edits only rows it made itself
/// (named in its log), so every row has one writer and one last acknowledged value.
class DeviceWork
{
public:
    DeviceWork(std::shared_ptr<AppDatabase> database, QString clinicId, QString userId, WriteLog &log,
        const LoggedRows &earlier, std::uint32_t seed);

    /// One write chosen at random: a new row, an edit, a status change or a dispense.
    QCoro::Task<void> writeOne();
    /// A status change of every medicine and invoice this device made.
    QCoro::Task<void> changeEveryStatus();
    /// A new name and address for one of this device's patients.
    QCoro::Task<void> editPatient(QString id);
    /// The patient this device made last; empty when it made none.
    [[nodiscard]] QString lastPatient() const;

    /// Announced on stdout before each write starts, so a kill can aim at it.
    static void mark(const QString &what);

private:
    /// Not a coroutine: gives the chosen write's task.
    QCoro::Task<void> chosenWrite();
    QCoro::Task<void> newPatient();
    QCoro::Task<void> newVisit();
    QCoro::Task<void> newMedicine();
    QCoro::Task<void> editMedicine();
    QCoro::Task<void> toggleMedicine(QString id);
    QCoro::Task<void> dispense();
    QCoro::Task<void> newInvoice();
    QCoro::Task<void> changeInvoiceStatus(QString id);
    QCoro::Task<void> newAppointment();
    QCoro::Task<void> changeAppointmentStatus();
    QCoro::Task<void> newExpense();
    QCoro::Task<void> editExpense();

    /// One row's write: its intent logged and announced, the write made, and acknowledged once it
    /// returned; a row it creates becomes one of this device's own.
    template<class Write>
    QCoro::Task<void> logged(QString table, QString id, QJsonObject fields, bool creates, Write write);

    /// One of this device's rows of the table; empty when it has none. Recent rows are chosen
    /// more often, so that edits meet their own rows' pushes.
    QString pick(const QString &table);
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(_random); }
    QString version() { return QString::number(++_version); }

    std::shared_ptr<AppDatabase> _db;
    PatientRepository patientRepository;
    VisitRepository visitRepository;
    MedicineRepository medicineRepository;
    PharmacyRepository pharmacyRepository;
    InvoiceRepository invoiceRepository;
    AppointmentRepository appointmentRepository;
    ExpenseRepository expenseRepository;
    QString _clinicId;
    QString _userId;
    WriteLog &_log;
    QHash<QString, QStringList> _own;
    std::mt19937 _random;
    qint64 _version = 0;
};

} // namespace tovira::faults
