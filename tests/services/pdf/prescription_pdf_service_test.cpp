/*
 * Has PrescriptionPdfService print sample prescriptions as A4 pages and thermal receipts, then
 * reads them back with PdfReader to check wording, positions and fonts. The helpers a4(), a4Text()
 * and rollText() fix the clinic and the print time, so a case passes just the patient, the
 * prescription and, where it matters, the doctor's name. Several cases run the same data through
 * both forms, because the two lay out the same facts differently: the A4 page has a table with the
 * route in it, the receipt has stacked lines without it.
 */
#include "pdf_reader.h"
#include "pdf_samples.h"

#include "services/pdf/prescription_pdf_service.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace tovira;
using tovira::test::clinic;
using tovira::test::PdfReader;
using tovira::test::prescriptionLine;
using tovira::test::printedAt;

namespace {

// Carries no title, so the "Dr." in the expected texts has to be added by the service.
const std::optional<QString> doctor = u"Sana Malik"_s;

// The defaults print as "34 yrs / Male"; pass std::nullopt to leave either value out.
Patient patient(std::optional<qint64> age = 34, std::optional<QString> gender = u"Male"_s)
{
    return test::samplePatient(age, std::move(gender));
}

PrescriptionItem amoxicillin()
{
    return test::filledLine(u"Amoxicillin"_s);
}

// Dated a day before printedAt, so the expected "14 Mar 2025" must come from the prescription and
// not from the moment of printing.
Prescription prescription(QList<PrescriptionItem> items, std::optional<QString> instructions = std::nullopt)
{
    return test::prescriptionOf(
        std::move(items), DateTime::fromLocal(QDate(2025, 3, 14), QTime(10, 15)), std::move(instructions));
}

// Passing std::nullopt for the doctor is not the same as leaving the argument out, which prints
// Sana Malik.
PdfReader a4(const Patient &who, const Prescription &rx, const std::optional<QString> &doctorName = doctor)
{
    return PdfReader(PrescriptionPdfService::buildA4(clinic, doctorName, who, rx, printedAt));
}

QString a4Text(const Patient &who, const Prescription &rx, const std::optional<QString> &doctorName = doctor)
{
    return a4(who, rx, doctorName).allText();
}

QString rollText(
    const Patient &who, const Prescription &rx, const std::optional<QString> &doctorName = doctor)
{
    return PdfReader(PrescriptionPdfService::buildThermalReceipt(clinic, doctorName, who, rx, printedAt))
        .allText();
}

void expectContains(const QString &text, std::initializer_list<QString> expected)
{
    // EXPECT lets the loop go on after a miss, so one run reports every missing part along with
    // the full text.
    for (const QString &part : expected)
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n in: " << text.toStdString();
}

TEST(PrescriptionPdf, A4PageShowsHeaderPatientTableAndFooter)
{
    const QByteArray bytes = PrescriptionPdfService::buildA4(
        clinic, doctor, patient(), prescription({ amoxicillin() }, u"Drink plenty of water"_s), printedAt);
    const PdfReader pdf(bytes);

    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.pageSize(0).toSize(), QSize(595, 842));
    expectContains(pdf.text(0),
        { u"Shifa Care Clinic"_s, u"Prescription"_s, u"Dr. Sana Malik"_s, u"14 Mar 2025"_s, u"Patient"_s,
            u"Imran Ali"_s, u"Age / Gender"_s, u"34 yrs / Male"_s, u"Mobile"_s, u"03001234567"_s,
            u"Medicine Dosage Frequency Duration Instructions"_s, u"Amoxicillin (500 mg)"_s, u"1 capsule"_s,
            u"3 times a day"_s, u"5 days"_s, u"After meals"_s,
            u"Additional Instructions Drink plenty of water"_s,
            u"Not for sale. Keep out of reach of children."_s });
    // The route stands on its own line below the medicine, inside the same cell.
    const QRectF medicine = pdf.find(0, u"Amoxicillin (500 mg)"_s);
    const QRectF route = pdf.find(0, u"Oral"_s);
    // Lower by more than 5 points but with the same left edge: the route is on a new line and not
    // in a column of its own.
    EXPECT_GT(route.top(), medicine.top() + 5);
    EXPECT_NEAR(route.left(), medicine.left(), 0.5);
    // The patient row shares the width 2 : 1 : 1.
    EXPECT_NEAR(pdf.find(0, u"Age / Gender"_s).left(), 32 + 531 * 0.5, 1);
    // The usable width is 595 - 2 * 32 = 531 points. With shares of 2 : 1 : 1 the second column
    // starts after half of it, at 32 + 265.5 = 297.5, and the third after three quarters, at 32 +
    // 398.25 = 430.25.
    EXPECT_NEAR(pdf.find(0, u"Mobile"_s).left(), 32 + 531 * 0.75, 1);
}

TEST(PrescriptionPdf, AnUrduNamePrintsEachWordInOneFont)
{
    // The final ہ is one of Urdu's own letters, which not every Arabic font has: taken from
    // another font it prints apart from the letters before it.
    Patient::Fields urdu = patient().fields();
    urdu.fullName = u"عائشہ بی بی"_s;
    for (const bool roll : { false, true }) {
        SCOPED_TRACE(roll ? "roll" : "A4");
        const Prescription rx = prescription({ amoxicillin() });
        const QByteArray bytes = roll
            ? PrescriptionPdfService::buildThermalReceipt(clinic, doctor, Patient(urdu), rx, printedAt)
            : PrescriptionPdfService::buildA4(clinic, doctor, Patient(urdu), rx, printedAt);
        const PdfReader pdf(bytes);
        // The document's own typeface, plain and bold, and one font for the whole name.
        QStringList others;
        // The prefix covers the plain and the bold cut of the document's typeface. Other fonts are
        // collected once each, so a font listed twice does not count as two; a second distinct
        // name would mean that the text was split between fonts.
        for (const QString &font : pdf.fonts()) {
            if (!font.startsWith(u"LiberationSans"_s) && !others.contains(font))
                others.append(font);
        }
        EXPECT_EQ(others.size(), 1) << others.join(u", "_s).toStdString();
    }
}

TEST(PrescriptionPdf, ReceiptListsEachLineWithoutTheRouteOnOneGrowingPage)
{
    const PdfReader one(PrescriptionPdfService::buildThermalReceipt(
        clinic, doctor, patient(), prescription({ amoxicillin() }, u"Drink plenty of water"_s), printedAt));
    QList<PrescriptionItem> many;
    for (int i = 1; i <= 30; ++i)
        many.append(amoxicillin());
    const PdfReader thirty(PrescriptionPdfService::buildThermalReceipt(
        clinic, doctor, patient(), prescription(many), printedAt));

    ASSERT_EQ(one.pageCount(), 1);
    ASSERT_EQ(thirty.pageCount(), 1);
    EXPECT_NEAR(one.pageSize(0).width(), 226.77, 0.5);
    // There are 29 more lines, each due to add over 30 points, so 870 in all. The short receipt
    // also carries the additional instructions, which the long one lacks, and this makes the bound
    // a little harder to meet.
    EXPECT_GT(thirty.pageSize(0).height(), one.pageSize(0).height() + 29 * 30);
    EXPECT_EQ(thirty.count(u"Amoxicillin (500 mg)"_s), 30);
    expectContains(one.text(0),
        { u"Shifa Care Clinic Dr. Sana Malik 14 Mar 2025"_s, u"Patient: Imran Ali"_s,
            u"34 yrs / Male | 03001234567"_s,
            u"Amoxicillin (500 mg) 1 capsule • 3 times a day 5 days After meals"_s,
            u"Drink plenty of water"_s, u"Not for sale."_s });
    // The sample line does have the route "Oral", so this shows that the receipt drops it and not
    // that it was never given.
    EXPECT_FALSE(one.text(0).contains(u"Oral"_s));
}

TEST(PrescriptionPdf, AgeAndGenderShowWhatIsKnown)
{
    struct Case
    {
        std::optional<qint64> age;
        std::optional<QString> gender;
        QString shown;
    };
    // With neither value known a dash holds the place, and an empty gender counts as unknown: age
    // 7 with "" prints "7 yrs" without a slash.
    const Case cases[] = {
        { 34, u"Male"_s, u"34 yrs / Male"_s },
        { std::nullopt, std::nullopt, u"-"_s },
        { std::nullopt, u"Female"_s, u"Female"_s },
        { 7, u""_s, u"7 yrs"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        const Patient who = patient(c.age, c.gender);
        const PdfReader page = a4(who, prescription({}));
        // The value stands below its label, level with the patient's name.
        EXPECT_EQ(page.lineOf(0, u"Imran Ali"_s), u"Imran Ali "_s + c.shown + u" 03001234567"_s);
        EXPECT_TRUE(rollText(who, prescription({})).contains(c.shown + u" | 03001234567"_s));
    }
}

TEST(PrescriptionPdf, DurationStrengthAndRouteAppearOnlyWhenGiven)
{
    struct Case
    {
        QString name;
        std::function<void(PrescriptionItem::Fields &)> adjust;
        QString a4Row;
        QString absent;
    };
    // A number without a unit prints alone ("Zinc 5"), but a unit without a number prints nothing,
    // so Calcium must not show "weeks". A strength that is unset or empty must not leave its
    // brackets behind, which the "()" and "(" entries look for.
    const Case cases[] = {
        { u"Zinc"_s, [](auto &f) { f.duration = u"5"_s; }, u"Zinc 5"_s, u"weeks"_s },
        { u"Iron"_s,
            [](auto &f) {
                f.duration = u"5"_s;
                f.durationUnit = u"weeks"_s;
            },
            u"Iron 5 weeks"_s, u"()"_s },
        { u"Calcium"_s,
            [](auto &f) {
                f.duration = u""_s;
                f.durationUnit = u"weeks"_s;
            },
            u"Calcium"_s, u"weeks"_s },
        { u"Panadol"_s,
            [](auto &f) {
                f.strengthSnapshot = u""_s;
                f.route = u""_s;
            },
            u"Panadol"_s, u"("_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const Prescription rx = prescription({ prescriptionLine(c.name, c.adjust) });
        const PdfReader page = a4(patient(), rx);
        const QString a4 = page.allText();
        const QString roll = rollText(patient(), rx);
        // lineOf() returns the whole printed line, so equality also catches stray text in the
        // other cells of the row.
        EXPECT_EQ(page.lineOf(0, c.name), c.a4Row);
        EXPECT_FALSE(a4.contains(c.absent));
        EXPECT_FALSE(roll.contains(c.absent));
    }
}

TEST(PrescriptionPdf, WithoutDoctorNeitherFormPrintsADoctorLine)
{
    // A missing name and an empty one must behave alike; otherwise an empty name would print a
    // bare "Dr.".
    for (const std::optional<QString> &none : { std::optional<QString>(), std::optional<QString>(u""_s) }) {
        EXPECT_FALSE(a4Text(patient(), prescription({ amoxicillin() }), none).contains(u"Dr."_s));
        EXPECT_FALSE(rollText(patient(), prescription({ amoxicillin() }), none).contains(u"Dr."_s));
    }
    // The file name takes the patient's name as it is, blank included.
    EXPECT_EQ(PrescriptionPdfService::documentName(patient()), u"prescription-Imran Ali.pdf"_s);
}

TEST(PrescriptionPdf, ADoctorNameThatCarriesItsTitleIsNotTitledTwice)
{
    const struct
    {
        QString name;
        QString line;
    } cases[] = {
        { u"Dr Sara Admin"_s, u"Dr Sara Admin"_s }, { u"Dr. Sara Admin"_s, u"Dr. Sara Admin"_s },
        { u"dr. sara"_s, u"dr. sara"_s }, { u"Sara Admin"_s, u"Dr. Sara Admin"_s },
        { u"Drew Carter"_s, u"Dr. Drew Carter"_s }, // a name that merely begins with "Dr"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each name goes through both forms, as either could add the title.
        for (const QString &text : { a4Text(patient(), prescription({ amoxicillin() }), c.name),
                 rollText(patient(), prescription({ amoxicillin() }), c.name) }) {
            EXPECT_TRUE(text.contains(c.line)) << text.toStdString();
            // Needed besides the check above, since "Dr. Dr Sara Admin" also contains "Dr Sara
            // Admin". The pattern wants a dot or blank after the second "Dr", so "Dr. Drew Carter"
            // does not trip it, and ignoring case catches "Dr. dr. sara".
            EXPECT_FALSE(text.contains(
                QRegularExpression(u"Dr\\. Dr[. ]"_s, QRegularExpression::CaseInsensitiveOption)));
        }
    }
}

} // namespace
