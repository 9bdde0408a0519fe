#include "services/local_db/app_database.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

constexpr qint64 thirtyDaysInSeconds = 2'592'000;
constexpr int chartDays = 14;

DateTime todayMidnight()
{
    return DateTime::localMidnight(DateTime::now().localDate());
}

bool inRange(const DateTime &t, const DateTime &start, const DateTime &end)
{
    return t >= start && t < end;
}

/// Adds one to a key's count, keeping the keys in the order they first occur.
void countUnder(OrderedCounts &counts, const QString &key)
{
    for (auto &entry : counts) {
        if (entry.first == key) {
            ++entry.second;
            return;
        }
    }
    counts.append({ key, 1 });
}

} // namespace

QCoro::Task<OrderedCounts> AppDatabase::patientDashboardStats(QString clinicId)
{
    const DateTime midnight = todayMidnight();
    const auto &t = patientsTable();
    auto read = select(t).where(columnEquals(t.clinicId(), clinicId)).get();
    const auto rows = co_await std::move(read);
    qint64 newToday = 0;
    for (const auto &row : rows) {
        if (row.createdAt >= midnight)
            ++newToday;
    }
    co_return OrderedCounts { { u"totalPatients"_s, rows.size() }, { u"newPatientsToday"_s, newToday } };
}

QCoro::Task<qint64> AppDatabase::todayVisitsCountLocal(QString clinicId)
{
    const DateTime midnight = todayMidnight();
    const auto &t = visitsTable();
    auto read = select(t)
                    .where(columnAtLeast(t.visitDate(), midnight) && columnEquals(t.clinicId(), clinicId))
                    .get();
    const auto rows = co_await std::move(read);
    co_return rows.size();
}

QCoro::Task<OrderedCounts> AppDatabase::visitTypeCounts(QString clinicId)
{
    const DateTime since = DateTime::now().addSecs(-thirtyDaysInSeconds);
    const auto &t = visitsTable();
    auto read
        = select(t).where(columnEquals(t.clinicId(), clinicId) && columnAtLeast(t.visitDate(), since)).get();
    const auto rows = co_await std::move(read);
    OrderedCounts counts;
    for (const auto &row : rows)
        countUnder(counts, row.visitType && !row.visitType->isEmpty() ? *row.visitType : u"Unspecified"_s);
    co_return counts;
}

QCoro::Task<QList<std::pair<DateTime, qint64>>> AppDatabase::appointmentsPerDay(QString clinicId)
{
    const QDate firstDay = DateTime::now().localDate().addDays(1 - chartDays);
    const auto &t = appointmentsTable();
    auto read = select(t)
                    .where(columnEquals(t.clinicId(), clinicId)
                        && columnAtLeast(t.scheduledAt(), DateTime::localMidnight(firstDay)))
                    .get();
    const auto rows = co_await std::move(read);
    QList<std::pair<DateTime, qint64>> days;
    for (int i = 0; i < chartDays; ++i)
        days.append({ DateTime::localMidnight(firstDay.addDays(i)), 0 });
    for (const auto &row : rows) {
        const qint64 index = firstDay.daysTo(row.scheduledAt.localDate());
        if (index >= 0 && index < chartDays)
            ++days[index].second;
    }
    co_return days;
}

LiveQuery<QList<FollowUpWithPatient>> AppDatabase::watchUpcomingFollowUps(
    QString clinicId, DateTime from, DateTime to)
{
    const auto &t = visitsTable();
    const auto &patients = patientsTable();
    return LeftJoinQuery(this, t, patients, patients.id(), t.patientId())
        .where(columnEquals(t.clinicId(), clinicId) && columnIsNotNull(t.followUpDate())
            && columnBetween(t.followUpDate(), from, to))
        .orderBy(t.followUpDate())
        .watch()
        .map([](const auto &rows) {
            QList<FollowUpWithPatient> result;
            result.reserve(rows.size());
            for (const auto &row : rows)
                result.append({ row.joined ? row.joined->fullName : u"Unknown Patient"_s, row.main });
            return result;
        });
}

LiveQuery<QList<MedicinesTableData>> AppDatabase::watchLowStockMedicines(QString clinicId)
{
    const auto &t = medicinesTable();
    return select(t)
        .where(columnEquals(t.clinicId(), clinicId) && columnEquals(t.isActive(), true)
            && columnIsNotNull(t.lowStockThreshold())
            && columnAtMostColumn(t.stockQuantity(), t.lowStockThreshold()))
        .watch();
}

QCoro::Task<ReportsSummary> AppDatabase::localReportsSummary(
    QString clinicId, std::optional<DateTime> start, std::optional<DateTime> end)
{
    const QDate today = DateTime::now().localDate();
    const QDate monthStart(today.year(), today.month(), 1);
    ReportsSummary::Fields f;
    f.start = start.value_or(DateTime::localMidnight(monthStart));
    f.end = end.value_or(DateTime::localMidnight(monthStart.addMonths(1)));

    // Each read runs to completion before the next, as the figures of one summary.
    auto readPatients
        = select(patientsTable()).where(columnEquals(patientsTable().clinicId(), clinicId)).get();
    const auto patients = co_await std::move(readPatients);
    auto readPrescriptions
        = select(prescriptionsTable()).where(columnEquals(prescriptionsTable().clinicId(), clinicId)).get();
    const auto prescriptions = co_await std::move(readPrescriptions);
    auto readVisits = select(visitsTable()).where(columnEquals(visitsTable().clinicId(), clinicId)).get();
    const auto visits = co_await std::move(readVisits);
    const auto &invoicesT = invoicesTable();
    auto readInvoices = select(invoicesT)
                            .where(columnEquals(invoicesT.clinicId(), clinicId)
                                && columnEquals(invoicesT.status(), u"paid"_s))
                            .get();
    const auto paidInvoices = co_await std::move(readInvoices);
    auto readAppointments
        = select(appointmentsTable()).where(columnEquals(appointmentsTable().clinicId(), clinicId)).get();
    const auto appointments = co_await std::move(readAppointments);
    auto readDoctors = select(doctorsTable()).where(columnEquals(doctorsTable().clinicId(), clinicId)).get();
    const auto doctors = co_await std::move(readDoctors);
    auto readExpenses
        = select(expensesTable()).where(columnEquals(expensesTable().clinicId(), clinicId)).get();
    const auto expenses = co_await std::move(readExpenses);

    for (const auto &row : patients)
        f.newPatients += inRange(row.createdAt, f.start, f.end) ? 1 : 0;
    f.totalPatients = patients.size();
    for (const auto &row : prescriptions)
        f.prescriptionsIssued += inRange(row.prescriptionDate, f.start, f.end) ? 1 : 0;
    for (const auto &row : visits)
        f.visits += inRange(row.visitDate, f.start, f.end) ? 1 : 0;
    for (const auto &row : paidInvoices) {
        if (inRange(row.issuedAt, f.start, f.end))
            f.revenue += row.totalAmount;
    }
    for (const auto &row : appointments)
        f.appointments += inRange(row.scheduledAt, f.start, f.end) ? 1 : 0;
    f.totalDoctors = doctors.size();
    for (const auto &row : doctors)
        f.activeDoctors += row.isActive ? 1 : 0;
    for (const auto &row : expenses) {
        if (!inRange(row.expenseDate, f.start, f.end))
            continue;
        auto it = std::find_if(f.expensesByCategory.begin(), f.expensesByCategory.end(),
            [&](const auto &entry) { return entry.first == row.category; });
        if (it == f.expensesByCategory.end())
            f.expensesByCategory.append({ row.category, row.amount });
        else
            it->second += row.amount;
    }
    for (const auto &entry : f.expensesByCategory)
        f.totalExpenses += entry.second;
    co_return ReportsSummary(std::move(f));
}

} // namespace tovira
