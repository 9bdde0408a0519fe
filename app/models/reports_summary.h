#pragma once

#include "core/utils/date_time.h"

#include <QList>
#include <QString>

#include <utility>

namespace tovira {

/// The figures of one date range [start, end), built from the backend or the local database.
class ReportsSummary
{
public:
    /// Category and summed amount, in the order each category first occurred.
    using CategoryTotals = QList<std::pair<QString, double>>;

    /// Every field, in the order of the record's table.
    struct Fields
    {
        DateTime start {};
        DateTime end {};
        qint64 newPatients = 0;
        qint64 totalPatients = 0;
        qint64 prescriptionsIssued = 0;
        qint64 visits = 0;
        double revenue = 0.0;
        qint64 appointments = 0;
        qint64 totalDoctors = 0;
        qint64 activeDoctors = 0;
        double totalExpenses = 0.0;
        CategoryTotals expensesByCategory {};
    };

    ReportsSummary() = default;
    explicit ReportsSummary(Fields fields)
        : _f(std::move(fields))
    {
    }

    [[nodiscard]] const Fields &fields() const { return _f; }
    [[nodiscard]] const DateTime &start() const { return _f.start; }
    [[nodiscard]] const DateTime &end() const { return _f.end; }
    [[nodiscard]] qint64 newPatients() const { return _f.newPatients; }
    [[nodiscard]] qint64 totalPatients() const { return _f.totalPatients; }
    [[nodiscard]] qint64 prescriptionsIssued() const { return _f.prescriptionsIssued; }
    [[nodiscard]] qint64 visits() const { return _f.visits; }
    [[nodiscard]] double revenue() const { return _f.revenue; }
    [[nodiscard]] qint64 appointments() const { return _f.appointments; }
    [[nodiscard]] qint64 totalDoctors() const { return _f.totalDoctors; }
    [[nodiscard]] qint64 activeDoctors() const { return _f.activeDoctors; }
    [[nodiscard]] double totalExpenses() const { return _f.totalExpenses; }
    [[nodiscard]] const CategoryTotals &expensesByCategory() const { return _f.expensesByCategory; }

private:
    Fields _f;
};

} // namespace tovira
