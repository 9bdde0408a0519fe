/*
 * Makes seeded random writes to a clinic's local database through its repositories and logs the
 * values each one should leave behind, so the result can still be judged after the process is
 * killed. writeOne() draws a kind of write; the chosen coroutine builds a new row or reads the
 * present state of one this device made. logged() then records the intent, announces the write,
 * runs it and acknowledges it, while writes that touch several rows keep that same order by hand.
 * _own holds the ids later edits can pick from, filled from the earlier log and by creations that
 * returned.
 */
#include "driver_work.h"

#include "core/utils/clock.h"
#include "services/local_db/app_database.h"
#include "services/local_db/local_row_records.h"

#include <QUuid>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace tovira::faults {

namespace {

// The id is made here rather than by the database, because the log has to name a row before the
// row exists.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The coroutines below build no braced lists of their own: GCC 12 miscompiles initializer
// lists held across a suspension, so the logged fields are put together here.
void addFields(QJsonObject &) { }

// Takes one key and value off the front and recurses until the empty overload ends it. Arguments
// must come in pairs: a key left without a value matches neither overload and does not compile. A
// repeated key keeps the last value.
template<class Value, class... Rest>
void addFields(QJsonObject &object, const QString &key, const Value &value, const Rest &...rest)
{
    object.insert(key, QJsonValue(value));
    addFields(object, rest...);
}

// fieldsOf(u"is_active"_s, true, u"stock_quantity"_s, stock) gives an object with those two keys.
// Each value must be of a type QJsonValue can be built from.
template<class... Pairs>
QJsonObject fieldsOf(const Pairs &...pairs)
{
    QJsonObject object;
    addFields(object, pairs...);
    return object;
}

const QStringList appointmentStatuses { u"scheduled"_s, u"completed"_s, u"cancelled"_s, u"no_show"_s };

// The table and id are taken by value so that they live in the coroutine's frame across the
// suspension; db is a reference and must outlive the task. The row is matched by id alone, not by
// clinic, and a missing row gives nullopt.
template<class Table>
QCoro::Task<std::optional<typename Table::Data>> rowById(AppDatabase &db, Table table, QString id)
{
    auto pending1 = db.select(table).where(columnEquals(table.id(), id)).getSingleOrNull();
    co_return co_await std::move(pending1);
}

} // namespace

// The repositories are built from _db, so it has to stay declared before them in the class. The
// log is kept by reference and must outlive this object. Versions start at the seed times 100,000:
// with seed 3 the first one is 300001, so runs with different seeds write different texts as long
// as each uses fewer than 100,000 versions.
DeviceWork::DeviceWork(std::shared_ptr<AppDatabase> database, QString clinicId, QString userId, WriteLog &log,
    const LoggedRows &earlier, std::uint32_t seed)
    : _db(std::move(database))
    , patientRepository(_db)
    , visitRepository(_db)
    , medicineRepository(_db)
    , pharmacyRepository(_db)
    , invoiceRepository(_db)
    , appointmentRepository(_db)
    , expenseRepository(_db)
    , _clinicId(std::move(clinicId))
    , _userId(std::move(userId))
    , _log(log)
    , _random(seed)
    , _version(qint64(seed) * 100'000)
{
    // A row counts as this device's own when its first log entry is a creation. Whether that
    // creation was acknowledged is not checked, so _own can name rows that never reached the
    // database; this is why the edits look a row up before they log anything.
    for (auto table = earlier.cbegin(); table != earlier.cend(); ++table)
        for (auto row = table->cbegin(); row != table->cend(); ++row)
            if (!row->isEmpty() && row->first().creates)
                _own[table.key()].append(row.key());
}

void DeviceWork::mark(const QString &what)
{
    // Standard output into a pipe is buffered in blocks, so without the flush the line could reach
    // its reader long after the write it announces.
    std::printf("write %s\n", qPrintable(what));
    std::fflush(stdout);
}

// If the write throws, the exception passes to the caller and the entry stays without an
// acknowledgement, just as after a kill: the row may hold the old or the new value. The callers'
// lambdas capture their locals by reference, so a caller must await this task before it returns.
template<class Write>
QCoro::Task<void> DeviceWork::logged(QString table, QString id, QJsonObject fields, bool creates, Write write)
{
    const qint64 n = _log.intent(table, id, fields, creates);
    mark(table);
    // A QCoro task starts running when it is called, not when it is awaited, so the intent and the
    // announcement have to come before this line.
    auto pending = write();
    co_await std::move(pending);
    _log.acknowledge(n);
    // The id joins the list only after the write returned, so a creation that failed is not picked
    // for edits later in this run.
    if (creates)
        _own[table].append(id);
}

// With eight ids, one half of the draws gives indexes 3 to 7 and the other half 0 to 7, so each of
// the last five comes up about 16% of the time and each older one about 6%.
QString DeviceWork::pick(const QString &table)
{
    const QStringList &ids = _own.value(table);
    // This must come before the draws: below(0) would ask for a number between 0 and -1, which the
    // distribution does not allow.
    if (ids.isEmpty())
        return {};
    // Half the picks among the last five rows made.
    if (below(2) == 0)
        return ids.at(ids.size() - 1 - below(std::min<int>(5, int(ids.size()))));
    return ids.at(below(int(ids.size())));
}

QCoro::Task<void> DeviceWork::writeOne()
{
    auto write = chosenWrite();
    co_await std::move(write);
}

// A call may end without a write, since a chosen edit returns early when there is no row for it.
QCoro::Task<void> DeviceWork::chosenWrite()
{
    // New rows first, until each kind has a few to edit.
    if (_own.value(u"patients"_s).size() < 3)
        return newPatient();
    if (_own.value(u"medicines"_s).size() < 2)
        return newMedicine();
    // The tests below run in rising order and each returns, so a range needs only its upper end: 1
    // to 3 edits a patient (3 in 16), 10 and 11 change an invoice (2 in 16), and 15 falls through
    // to the expense edit.
    const int choice = below(16);
    if (choice == 0)
        return newPatient();
    if (choice <= 3)
        return editPatient(pick(u"patients"_s));
    if (choice == 4)
        return newVisit();
    if (choice == 5)
        return newMedicine();
    if (choice == 6)
        return editMedicine();
    if (choice == 7)
        return toggleMedicine(pick(u"medicines"_s));
    if (choice == 8)
        return dispense();
    if (choice == 9)
        return newInvoice();
    if (choice <= 11)
        return changeInvoiceStatus(pick(u"invoices"_s));
    if (choice == 12)
        return newAppointment();
    if (choice == 13)
        return changeAppointmentStatus();
    if (choice == 14)
        return newExpense();
    return editExpense();
}

QCoro::Task<void> DeviceWork::changeEveryStatus()
{
    // The loop walks its own copy of the list, so it does not depend on _own staying unchanged
    // while a change is suspended.
    const QStringList medicines = _own.value(u"medicines"_s);
    for (const QString &id : medicines) {
        auto change = toggleMedicine(id);
        co_await std::move(change);
    }
    const QStringList invoices = _own.value(u"invoices"_s);
    for (const QString &id : invoices) {
        auto change = changeInvoiceStatus(id);
        co_await std::move(change);
    }
}

QCoro::Task<void> DeviceWork::newPatient()
{
    // The clock is read once, so both timestamps of the new row are equal.
    const DateTime now = Clock::system().now();
    const QString id = newId();
    const QString name = u"Patient "_s + version();
    // The drawn part runs from 1000000 to 9999998, so it always has seven digits and the number
    // eleven.
    const QString mobile = u"0300"_s + QString::number(1'000'000 + below(8'999'999));
    // The patient is built without an address, and the null is logged so that the absence counts
    // as an expected value too.
    auto pending19 = logged(u"patients"_s, id,
        fieldsOf(u"full_name"_s, name, u"mobile"_s, mobile, u"address"_s, QJsonValue::Null), true, [&] {
            return patientRepository.registerPatient(
                Patient({ .id = id, .fullName = name, .mobile = mobile, .createdAt = now, .updatedAt = now }),
                _clinicId, _userId);
        });
    co_await std::move(pending19);
}

QString DeviceWork::lastPatient() const
{
    const QStringList &ids = _own.value(u"patients"_s);
    return ids.isEmpty() ? QString() : ids.last();
}

QCoro::Task<void> DeviceWork::editPatient(QString id)
{
    auto pending20 = patientRepository.getPatientById(id, _clinicId);
    const std::optional<Patient> found = co_await std::move(pending20);
    if (!found)
        co_return; // its creation was cut off by a kill
    // Starts from the stored record so that the fields not edited here are carried over. version()
    // runs twice: after version 300007 the name ends in 300008 and the address in 300009.
    Patient::Fields f = found->fields();
    f.fullName = u"Patient "_s + version();
    f.address = u"Street "_s + version();
    auto pending21 = logged(u"patients"_s, id,
        fieldsOf(u"full_name"_s, f.fullName, u"mobile"_s, f.mobile, u"address"_s, *f.address), false,
        [&] { return patientRepository.updatePatient(Patient(f), _clinicId); });
    co_await std::move(pending21);
}

QCoro::Task<void> DeviceWork::newVisit()
{
    const QString patientId = pick(u"patients"_s);
    auto pending22 = patientRepository.getPatientById(patientId, _clinicId);
    const std::optional<Patient> patient = co_await std::move(pending22);
    // Returning before logged() leaves no intent behind for a visit that is not made.
    if (!patient)
        co_return;
    const DateTime now = Clock::system().now();
    const QString id = newId();
    const QString diagnosis = u"Diagnosis "_s + version();
    auto pending23
        = logged(u"visits"_s, id, fieldsOf(u"patient_id"_s, patientId, u"diagnosis"_s, diagnosis), true, [&] {
              return visitRepository.createVisit(Visit({ .id = id,
                                                     .patientId = patientId,
                                                     .doctorId = _userId,
                                                     .visitDate = now,
                                                     .diagnosis = diagnosis,
                                                     .createdAt = now,
                                                     .updatedAt = now }),
                  _clinicId);
          });
    co_await std::move(pending23);
}

QCoro::Task<void> DeviceWork::newMedicine()
{
    const DateTime now = Clock::system().now();
    const QString id = newId();
    const QString name = u"Medicine "_s + version();
    // Stock starts between 500 and 999 and a dispense takes at most 5, so it takes at least 100
    // dispenses to empty a medicine.
    const qint64 stock = 500 + below(500);
    auto pending24 = logged(u"medicines"_s, id,
        fieldsOf(u"medicine_name"_s, name, u"is_active"_s, true, u"stock_quantity"_s, stock), true, [&] {
            return medicineRepository.createMedicine(Medicine({ .id = id,
                                                         .medicineName = name,
                                                         .isActive = true,
                                                         .stockQuantity = stock,
                                                         .createdAt = now,
                                                         .updatedAt = now }),
                _clinicId);
        });
    co_await std::move(pending24);
}

QCoro::Task<void> DeviceWork::editMedicine()
{
    const QString id = pick(u"medicines"_s);
    auto pending25 = _db->getMedicineById(id);
    const auto row = co_await std::move(pending25);
    if (!row)
        co_return;
    // The whole record goes back, including the stock and active flag just read. Another write to
    // this medicine between the read and the update would make those values stale, which is one
    // reason to await a device's writes one at a time.
    Medicine::Fields f = local_rows::toRecord(*row).fields();
    f.medicineName = u"Medicine "_s + version();
    f.updatedAt = Clock::system().now();
    auto pending26 = logged(u"medicines"_s, id,
        fieldsOf(u"medicine_name"_s, f.medicineName, u"is_active"_s, f.isActive, u"stock_quantity"_s,
            f.stockQuantity),
        false, [&] { return medicineRepository.updateMedicine(Medicine(f), _clinicId); });
    co_await std::move(pending26);
}

QCoro::Task<void> DeviceWork::toggleMedicine(QString id)
{
    auto pending27 = _db->getMedicineById(id);
    const auto row = co_await std::move(pending27);
    if (!row)
        co_return;
    // The new state is derived from the stored row, so each toggle is a real change, and it is the
    // only field logged.
    const bool active = !row->isActive;
    auto pending28 = logged(u"medicines"_s, id, fieldsOf(u"is_active"_s, active), false,
        [&] { return medicineRepository.setActive(id, active, _clinicId); });
    co_await std::move(pending28);
}

QCoro::Task<void> DeviceWork::dispense()
{
    const QString medicineId = pick(u"medicines"_s);
    auto pending29 = _db->getMedicineById(medicineId);
    const auto row = co_await std::move(pending29);
    if (!row)
        co_return;
    const DateTime now = Clock::system().now();
    const QString id = newId();
    const qint64 quantity = 1 + below(5);
    // With 3 left and 5 dispensed the expected stock is 0, not -2. The repository receives the
    // quantity but not this result, so the logged number holds only while dispenseMedicine()
    // arrives at the same one.
    const qint64 stock = std::max<qint64>(row->stockQuantity - quantity, 0);
    // One write of two rows: the dispense and the medicine's new stock.
    const qint64 n = _log.intent(u"medicine_dispenses"_s, id,
        fieldsOf(u"medicine_id"_s, medicineId, u"quantity_dispensed"_s, quantity), true);
    // Both intents are recorded before the write starts, so a kill during it leaves both rows
    // marked as undecided. This is also why logged(), which handles one row, is not used here.
    const qint64 m = _log.intent(u"medicines"_s, medicineId, fieldsOf(u"stock_quantity"_s, stock), false);
    mark(u"medicine_dispenses"_s);
    auto pending30 = pharmacyRepository.dispenseMedicine(MedicineDispense({ .id = id,
                                                             .medicineId = medicineId,
                                                             .medicineNameSnapshot = row->medicineName,
                                                             .quantityDispensed = quantity,
                                                             .dispensedAt = now,
                                                             .createdAt = now }),
        _clinicId);
    co_await std::move(pending30);
    // One call covers both rows, so they are acknowledged together, and neither is if it throws.
    _log.acknowledge(n);
    _log.acknowledge(m);
    _own[u"medicine_dispenses"_s].append(id);
}

QCoro::Task<void> DeviceWork::newInvoice()
{
    const QString patientId = pick(u"patients"_s);
    auto pending31 = patientRepository.getPatientById(patientId, _clinicId);
    const std::optional<Patient> patient = co_await std::move(pending31);
    if (!patient)
        co_return;
    const DateTime now = Clock::system().now();
    // The invoice id is made before the items because each of them carries it.
    const QString id = newId();
    QList<InvoiceItem> items;
    QList<qint64> numbers;
    double total = 0;
    // The count is drawn once, giving one to three items; drawing it in the condition would change
    // the limit on every pass.
    for (int i = 0, count = 1 + below(3); i < count; ++i) {
        const QString itemId = newId();
        const qint64 quantity = 1 + below(3);
        const double price = 100.0 * (1 + below(20));
        const QString name = u"Item "_s + version();
        // Two items of 2 x 300 and 1 x 500 give 1100. Prices are multiples of 100, so the sum is
        // exact in a double.
        total += double(quantity) * price;
        items.append(InvoiceItem({ .id = itemId,
            .invoiceId = id,
            .itemName = name,
            .quantity = quantity,
            .unitPrice = price,
            .createdAt = now }));
        numbers.append(_log.intent(u"invoice_items"_s, itemId,
            fieldsOf(
                u"invoice_id"_s, id, u"item_name"_s, name, u"quantity"_s, quantity, u"unit_price"_s, price),
            true));
    }
    // The status and total are logged but not passed to the Invoice below, so they are
    // expectations about its default status and about the sum made from its items.
    numbers.append(_log.intent(u"invoices"_s, id,
        fieldsOf(u"patient_id"_s, patientId, u"status"_s, u"pending"_s, u"total_amount"_s, total), true));
    mark(u"invoices"_s);
    auto pending32 = invoiceRepository.createInvoice(
        Invoice({ .id = id, .patientId = patientId, .createdAt = now, .updatedAt = now, .items = items }),
        _clinicId);
    co_await std::move(pending32);
    // The items and the invoice are saved by one call, so no entry is acknowledged until that call
    // has returned.
    for (const qint64 n : std::as_const(numbers))
        _log.acknowledge(n);
    _own[u"invoices"_s].append(id);
}

QCoro::Task<void> DeviceWork::changeInvoiceStatus(QString id)
{
    auto pending33 = rowById(*_db, _db->invoicesTable(), id);
    const auto row = co_await std::move(pending33);
    if (!row)
        co_return;
    // A paid invoice goes back to pending and any other status becomes paid, so the write always
    // changes the row.
    const QString status = row->status == u"paid"_s ? u"pending"_s : u"paid"_s;
    auto pending34 = logged(u"invoices"_s, id, fieldsOf(u"status"_s, status), false,
        [&] { return invoiceRepository.setStatus(id, status, _clinicId); });
    co_await std::move(pending34);
}

QCoro::Task<void> DeviceWork::newAppointment()
{
    const QString patientId = pick(u"patients"_s);
    auto pending35 = patientRepository.getPatientById(patientId, _clinicId);
    const std::optional<Patient> patient = co_await std::move(pending35);
    if (!patient)
        co_return;
    const DateTime now = Clock::system().now();
    const QString id = newId();
    const QString reason = u"Reason "_s + version();
    // The appointment is set for 24 hours from now. Its status is logged as scheduled without
    // being passed on, so the entry relies on the default of Appointment.
    auto pending36 = logged(u"appointments"_s, id,
        fieldsOf(u"patient_id"_s, patientId, u"status"_s, u"scheduled"_s, u"reason"_s, reason), true, [&] {
            return appointmentRepository.createAppointment(Appointment({ .id = id,
                                                               .patientId = patientId,
                                                               .scheduledAt = now.addSecs(86'400),
                                                               .reason = reason,
                                                               .createdAt = now,
                                                               .updatedAt = now }),
                _clinicId);
        });
    co_await std::move(pending36);
}

QCoro::Task<void> DeviceWork::changeAppointmentStatus()
{
    const QString id = pick(u"appointments"_s);
    // Unlike patients and medicines, appointments are not made up front, so there may be none to
    // pick yet.
    if (id.isEmpty())
        co_return;
    auto pending37 = rowById(*_db, _db->appointmentsTable(), id);
    const auto appointment = co_await std::move(pending37);
    if (!appointment)
        co_return;
    // The draw ignores the present status, so the same one may be written again; it is logged like
    // any other change.
    const QString status = appointmentStatuses.at(below(int(appointmentStatuses.size())));
    auto pending38 = logged(u"appointments"_s, id, fieldsOf(u"status"_s, status), false,
        [&] { return appointmentRepository.setStatus(id, status, _clinicId); });
    co_await std::move(pending38);
}

QCoro::Task<void> DeviceWork::newExpense()
{
    const DateTime now = Clock::system().now();
    const QString id = newId();
    // Amounts run from 10.25 to 9000.25. A quarter is exact in binary, so the stored number can be
    // compared without rounding.
    const double amount = 10.0 * (1 + below(900)) + 0.25;
    const QString description = u"Expense "_s + version();
    auto pending39 = logged(u"expenses"_s, id,
        fieldsOf(u"category"_s, u"Supplies"_s, u"amount"_s, amount, u"description"_s, description), true,
        [&] {
            return expenseRepository.createExpense(Expense({ .id = id,
                                                       .category = u"Supplies"_s,
                                                       .amount = amount,
                                                       .expenseDate = now,
                                                       .description = description,
                                                       .createdAt = now,
                                                       .updatedAt = now }),
                _clinicId);
        });
    co_await std::move(pending39);
}

QCoro::Task<void> DeviceWork::editExpense()
{
    const QString id = pick(u"expenses"_s);
    if (id.isEmpty())
        co_return;
    auto pending41 = rowById(*_db, _db->expensesTable(), id);
    const auto row = co_await std::move(pending41);
    if (!row)
        co_return;
    Expense::Fields f = local_rows::toRecord(*row).fields();
    // The half instead of a quarter means an edited amount never equals one from newExpense(). Two
    // edits may draw the same amount, but their descriptions still differ by version.
    f.amount = 10.0 * (1 + below(900)) + 0.5;
    f.description = u"Expense "_s + version();
    f.updatedAt = Clock::system().now();
    // The description is optional in the record; it can be dereferenced here because it was set
    // just above.
    auto pending42 = logged(u"expenses"_s, id,
        fieldsOf(u"category"_s, f.category, u"amount"_s, f.amount, u"description"_s, *f.description), false,
        [&] { return expenseRepository.updateExpense(Expense(f), _clinicId); });
    co_await std::move(pending42);
}

} // namespace tovira::faults
