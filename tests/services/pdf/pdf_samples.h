#pragma once

#include "models/invoice.h"
#include "models/patient.h"
#include "models/prescription.h"

#include <functional>
#include <optional>

namespace tovira::test {

/// The clinic and the moment every document of the tests is printed for.
inline const QString clinic = QStringLiteral("Shifa Care Clinic");
inline const DateTime printedAt = DateTime::fromLocal(QDate(2025, 3, 15), QTime(11, 0));

/// Patient p-1, Imran Ali, with the age and gender given.
inline Patient samplePatient(
    std::optional<qint64> age = std::nullopt, std::optional<QString> gender = std::nullopt)
{
    return Patient({ .id = QStringLiteral("p-1"),
        .fullName = QStringLiteral("Imran Ali"),
        .mobile = QStringLiteral("03001234567"),
        .age = age,
        .gender = std::move(gender) });
}

/// A line of prescription rx-1 naming the medicine, changed by `adjust`.
inline PrescriptionItem prescriptionLine(
    const QString &medicine, const std::function<void(PrescriptionItem::Fields &)> &adjust = {})
{
    PrescriptionItem::Fields fields { .id = QStringLiteral("line-") + medicine,
        .prescriptionId = QStringLiteral("rx-1"),
        .medicineNameSnapshot = medicine };
    if (adjust)
        adjust(fields);
    return PrescriptionItem(std::move(fields));
}

/// A line filled in whole: 500 mg, 1 capsule 3 times a day for 5 days, by mouth after meals.
inline PrescriptionItem filledLine(const QString &medicine)
{
    return prescriptionLine(medicine, [](PrescriptionItem::Fields &f) {
        f.strengthSnapshot = QStringLiteral("500 mg");
        f.dosage = QStringLiteral("1 capsule");
        f.frequency = QStringLiteral("3 times a day");
        f.duration = QStringLiteral("5");
        f.durationUnit = QStringLiteral("days");
        f.route = QStringLiteral("Oral");
        f.instructions = QStringLiteral("After meals");
    });
}

/// Prescription rx-1 of patient p-1's visit v-1, written at `at`.
inline Prescription prescriptionOf(
    QList<PrescriptionItem> items, const DateTime &at, std::optional<QString> instructions = std::nullopt)
{
    return Prescription({ .id = QStringLiteral("rx-1"),
        .visitId = QStringLiteral("v-1"),
        .patientId = QStringLiteral("p-1"),
        .prescriptionDate = at,
        .instructions = std::move(instructions),
        .items = std::move(items) });
}

/// An item of invoice inv-1.
inline InvoiceItem invoiceItem(const QString &name, qint64 quantity, double unitPrice)
{
    return InvoiceItem({ .id = QStringLiteral("item-") + name,
        .invoiceId = QStringLiteral("inv-1"),
        .itemName = name,
        .quantity = quantity,
        .unitPrice = unitPrice });
}

/// An invoice of patient p-1, Ayesha Khan, made at `at`, changed by `adjust`.
inline Invoice invoiceOf(
    QList<InvoiceItem> items, const DateTime &at, const std::function<void(Invoice::Fields &)> &adjust = {})
{
    Invoice::Fields fields { .id = QStringLiteral("0b6f5c1e-4a51-4d7e-9f0a-3c2b1a000001"),
        .patientId = QStringLiteral("p-1"),
        .patientName = QStringLiteral("Ayesha Khan"),
        .createdAt = at,
        .items = std::move(items) };
    if (adjust)
        adjust(fields);
    return Invoice(std::move(fields));
}

} // namespace tovira::test
