#include "pdf_reader.h"

#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/prescription_pdf_service.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::PdfReader;

namespace {

const DateTime printedAt = DateTime::fromLocal(QDate(2025, 3, 15), QTime(11, 0));
const QString clinic = u"Shifa Care Clinic"_s;

// Names as staff type them, an emoji between two words: the words around it must stand apart
// with the emoji drawn between them, not closed up as if it had never been typed.
const QString syrup = u"Honey Syrup 🍯 Kids"_s;
const QString vitamin = u"Vitamin C 🍊 Drops"_s;

Invoice invoiceOf(const QString &name)
{
    InvoiceItem::Fields item;
    item.id = u"item-1"_s;
    item.invoiceId = u"inv-1"_s;
    item.itemName = name;
    item.quantity = 1;
    item.unitPrice = 250;
    Invoice::Fields fields;
    fields.id = u"0b6f5c1e-4a51-4d7e-9f0a-3c2b1a000001"_s;
    fields.invoiceNumber = u"INV-2025-0042"_s;
    fields.patientId = u"p-1"_s;
    fields.patientName = u"Ayesha Khan"_s;
    fields.createdAt = printedAt;
    fields.totalAmount = 250;
    fields.status = u"paid"_s;
    fields.items = { InvoiceItem(std::move(item)) };
    return Invoice(std::move(fields));
}

Prescription prescriptionOf(const QString &medicine)
{
    PrescriptionItem::Fields line;
    line.id = u"line-1"_s;
    line.prescriptionId = u"rx-1"_s;
    line.medicineNameSnapshot = medicine;
    line.dosage = u"5 ml"_s;
    Prescription::Fields fields;
    fields.id = u"rx-1"_s;
    fields.visitId = u"v-1"_s;
    fields.patientId = u"p-1"_s;
    fields.prescriptionDate = printedAt;
    fields.items = { PrescriptionItem(std::move(line)) };
    return Prescription(std::move(fields));
}

Patient patient()
{
    Patient::Fields fields;
    fields.id = u"p-1"_s;
    fields.fullName = u"Imran Ali"_s;
    fields.mobile = u"03001234567"_s;
    return Patient(std::move(fields));
}

/// The name's words read back whole, with room between the two around the emoji and colour
/// drawn in that room.
void expectEmojiDrawnBetween(const PdfReader &pdf, const QString &before, const QString &after)
{
    const QRectF left = pdf.find(0, before);
    const QRectF right = pdf.find(0, after);
    ASSERT_FALSE(left.isEmpty()) << before.toStdString() << " in: " << pdf.text(0).toStdString();
    ASSERT_FALSE(right.isEmpty()) << after.toStdString() << " in: " << pdf.text(0).toStdString();
    ASSERT_LT(std::abs(left.center().y() - right.center().y()), 2) << "the name stays on one line";
    const QRectF gap(left.right(), left.top(), right.left() - left.right(), left.height());
    // An emoji and the blanks beside it: far wider than the two blanks alone.
    EXPECT_GT(gap.width(), left.height()) << "the name closed up where the emoji was";
    EXPECT_GT(pdf.colouredSamples(0, gap), 4) << "nothing is drawn where the emoji stands";
}

TEST(EmojiNames, InvoiceLinesDrawTheEmojiOfTheirItemNames)
{
    const Invoice invoice = invoiceOf(syrup);
    {
        SCOPED_TRACE("A4");
        expectEmojiDrawnBetween(
            PdfReader(InvoicePdfService::buildA4(invoice, clinic, printedAt)), u"Syrup"_s, u"Kids"_s);
    }
    {
        SCOPED_TRACE("roll");
        expectEmojiDrawnBetween(PdfReader(InvoicePdfService::buildThermalReceipt(invoice, clinic, printedAt)),
            u"Syrup"_s, u"Kids"_s);
    }
}

TEST(EmojiNames, PrescriptionLinesDrawTheEmojiOfTheirMedicineNames)
{
    const Prescription rx = prescriptionOf(vitamin);
    {
        SCOPED_TRACE("A4");
        expectEmojiDrawnBetween(
            PdfReader(PrescriptionPdfService::buildA4(clinic, std::nullopt, patient(), rx, printedAt)),
            u"C"_s, u"Drops"_s);
    }
    {
        SCOPED_TRACE("roll");
        expectEmojiDrawnBetween(PdfReader(PrescriptionPdfService::buildThermalReceipt(
                                    clinic, std::nullopt, patient(), rx, printedAt)),
            u"C"_s, u"Drops"_s);
    }
}

} // namespace
