#pragma once

#include <QString>

namespace tovira::bench {

/// How large a clinic the screens benchmark fills. `scale` multiplies every table; the patient
/// with the long record (`longPatientId`) keeps the same rows at every scale.
struct ClinicShape
{
    int scale = 1;

    [[nodiscard]] int patients() const { return 100'000 * scale; }
    [[nodiscard]] int visits() const { return 300'000 * scale; }
    [[nodiscard]] int prescriptions() const { return 100'000 * scale; }
    static constexpr int linesPerPrescription = 3;
    [[nodiscard]] int medicines() const { return 20'000 * scale; }
    [[nodiscard]] int invoices() const { return 50'000 * scale; }
    static constexpr int itemsPerInvoice = 2;
    [[nodiscard]] int appointments() const { return 36'500 * scale; }
    [[nodiscard]] int labReports() const { return 10'000 * scale; }
    static constexpr int doctors = 12;

    static constexpr int longVisits = 500;
    static constexpr int longLabReports = 50;
    static constexpr int longInvoices = 250;

    /// Names the cached file: a change of the fill makes a new one.
    [[nodiscard]] QString key() const;
    [[nodiscard]] QString label() const;
};

inline const QString clinicId = QStringLiteral("5d0c8a4e-1f6b-4c7e-9a51-3e2b7c9d0f11");
inline const QString userId = QStringLiteral("8b1f0e2a-6c3d-4e5f-a7b8-c9d0e1f2a3b4");
inline const QString longPatientId = QStringLiteral("0f3a6c2e-9b1d-4e7a-b5c8-2d4f6a8b0c1e");
/// The database key of the benchmark's files, in the form the application makes its own.
inline const QString databaseKey = QStringLiteral("ZmlsbGVkLWJ5LXRoZS1zY3JlZW5zLWJlbmNobWFyaw");

/// What the screens must show once settled, counted in the filled file.
struct ExpectedRows
{
    qint64 searchA = 0;
    qint64 searchAm = 0;
};

/// Makes `home`/Documents/tovira.sqlite with the clinic of `shape` unless a complete one is
/// there; opens it once either way (so that an opening's one-time work, such as an index the
/// application added since, is done before anything is timed) and gives the expected rows.
ExpectedRows prepareClinic(const QString &home, const ClinicShape &shape);

/// The name of the patients a run registers: without an "a", so that the searches' expected
/// rows stay those of the fill.
inline const QString savedPatientName = QStringLiteral("Bench Visitor");

/// Puts back the invoices a run marked paid and removes the patients it registered, so that every
/// run finds the same file.
void restoreMarkedInvoices(const QString &home);

/// A pending invoice near the top of the billing list, the one a run marks paid in that pass
/// (1 or 2).
[[nodiscard]] QString invoiceToMark(int pass);

} // namespace tovira::bench
