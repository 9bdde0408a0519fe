/*
 * Lays a prescription out as a tree of layout nodes and hands the finished tree to
 * PdfDocumentWriter, as an A4 page or as a receipt roll. Both builders take their wording from the
 * same small helpers, so doctor, age, duration and medicine read alike on both papers. Optional
 * text is tested with hasText before it is dereferenced, or read through value_or; a missing value
 * drops its line or leaves an empty table cell. Nothing is kept between calls, and even the time
 * of printing comes in as an argument.
 */
#include "services/pdf/prescription_pdf_service.h"

#include "services/pdf/document_style.h"
#include "services/pdf/invoice_pdf_service.h"
#include "services/pdf/pdf_document_writer.h"
#include "services/pdf/pdf_table.h"

using namespace Qt::Literals::StringLiterals;
using namespace tovira::pdf;

namespace tovira {
namespace {

NodePtr labelled(const QString &label, const QString &value, TextStyle valueStyle)
{
    return column({ text(label, grey(10)), gap(2), text(value, std::move(valueStyle)) });
}

// A name entered with its title already ("Dr Sara", "dr. Sara") keeps it, so the line never reads
// "Dr. Dr Sara".
QString doctorLine(const QString &name)
{
    const QString trimmed = name.trimmed();
    // The third character decides: "Dr Sara" has a space there and is kept, "Drake" has an "a" and
    // becomes "Dr. Drake". The size is tested first because at(2) needs three characters; a bare
    // "Dr" stays as it is.
    const bool titled = trimmed.startsWith(u"dr"_s, Qt::CaseInsensitive)
        && (trimmed.size() == 2 || trimmed.at(2) == u'.' || trimmed.at(2).isSpace());
    return titled ? trimmed : u"Dr. "_s + trimmed;
}

} // namespace

QString PrescriptionPdfService::_dateFormat(const DateTime &value)
{
    return formatDate(value, u"dd MMM yyyy"_s);
}

QString PrescriptionPdfService::_ageGender(const Patient &patient)
{
    QStringList parts;
    // The test is for presence, not for value, so a newborn's age of 0 still prints as "0 yrs".
    if (patient->age)
        parts.append(QString::number(*patient->age) + u" yrs"_s);
    if (hasText(patient->gender))
        parts.append(*patient->gender);
    return parts.isEmpty() ? u"-"_s : parts.join(u" / "_s);
}

QString PrescriptionPdfService::_durationText(const PrescriptionItem &item)
{
    if (!hasText(item->duration))
        return {};
    // "5" with the unit "days" gives "5 days"; without a unit, trimming removes the space left at
    // the end.
    return QString(*item->duration + u' ' + item->durationUnit.value_or(QString())).trimmed();
}

QString PrescriptionPdfService::_medicineText(const PrescriptionItem &item)
{
    if (!hasText(item->strengthSnapshot))
        return item->medicineNameSnapshot;
    return item->medicineNameSnapshot + u" ("_s + *item->strengthSnapshot + u')';
}

QString PrescriptionPdfService::documentName(const Patient &patient)
{
    return u"prescription-"_s + patient->fullName + u".pdf"_s;
}

QByteArray PrescriptionPdfService::buildA4(const QString &clinicName,
    const std::optional<QString> &doctorName, const Patient &patient, const Prescription &prescription,
    const DateTime &now)
{
    std::vector<NodePtr> identity { text(clinicName, bold(20)), gap(4), text(u"Prescription"_s, grey(12)) };
    if (hasText(doctorName))
        append(identity, { gap(2), text(doctorLine(*doctorName), plain(10)) });

    // Headings, alignments and the cells of each row below are matched by position: a new column
    // has to be added in all three places, and the 5 raised with it.
    TableSpec lines { { u"Medicine"_s, u"Dosage"_s, u"Frequency"_s, u"Duration"_s, u"Instructions"_s },
        std::vector<Align>(5, Align::Start), bold(9), plain(9), {} };
    for (const PrescriptionItem &item : prescription->items) {
        QString medicine = _medicineText(item);
        if (hasText(item->route))
            medicine += u'\n' + *item->route;
        // A missing value still fills its place with an empty string; leaving it out would move
        // the later cells one column to the left.
        lines.rows.push_back(
            { medicine, item->dosage.value_or(QString()), item->frequency.value_or(QString()),
                _durationText(item), item->instructions.value_or(QString()) });
    }

    // The heading column and the table are moved into the page here, so both must be complete by
    // now. In the patient row the weights 2, 1 and 1 give the name half of the width and the other
    // two a quarter each.
    std::vector<NodePtr> page {
        row({ column(std::move(identity)), text(_dateFormat(prescription->prescriptionDate), grey(10)) },
            Spread::SpaceBetween),
        gap(20),
        divider(),
        gap(12),
        flexRow({ { 2, labelled(u"Patient"_s, patient->fullName, bold(13)) },
                    { 1, labelled(u"Age / Gender"_s, _ageGender(patient), plain(11)) },
                    { 1, labelled(u"Mobile"_s, patient->mobile, plain(11)) } },
            Align::Center),
        gap(24),
        table(std::move(lines)),
    };
    if (hasText(prescription->instructions))
        append(page,
            { gap(20), labelled(u"Additional Instructions"_s, *prescription->instructions, plain(11)) });
    append(page,
        { gap(40),
            column(
                { divider(), gap(12), text(u"Not for sale. Keep out of reach of children."_s, grey(8)) }) });

    return PdfDocumentWriter::writeA4(column(std::move(page), Align::Start, true), now.toQDateTime());
}

QByteArray PrescriptionPdfService::buildThermalReceipt(const QString &clinicName,
    const std::optional<QString> &doctorName, const Patient &patient, const Prescription &prescription,
    const DateTime &now)
{
    // The roll stacks everything in one column: each medicine becomes a block of lines where the
    // A4 page has a table row. The route, which the A4 page shows under the medicine, has no line
    // here.
    std::vector<NodePtr> roll { text(clinicName, bold(12), Align::Center) };
    if (hasText(doctorName))
        roll.push_back(text(doctorLine(*doctorName), plain(8), Align::Center));
    append(roll,
        { gap(4), text(_dateFormat(prescription->prescriptionDate), grey(8), Align::Center), gap(8),
            InvoicePdfService::_dashedDivider(), gap(4), text(u"Patient: "_s + patient->fullName, plain(9)),
            text(_ageGender(patient) + u" | "_s + patient->mobile, grey(8)), gap(6),
            InvoicePdfService::_dashedDivider(), gap(4) });

    for (const PrescriptionItem &item : prescription->items) {
        std::vector<NodePtr> block { text(_medicineText(item), bold(9)) };
        QStringList dosing;
        // The filled parts share one line, as in "1 tablet • twice daily"; a single part stands
        // without the bullet, and with neither the line is left out.
        for (const auto &part : { item->dosage, item->frequency }) {
            if (hasText(part))
                dosing.append(*part);
        }
        if (!dosing.isEmpty())
            block.push_back(text(dosing.join(u" • "_s), grey(8)));
        if (const QString duration = _durationText(item); !duration.isEmpty())
            block.push_back(text(duration, grey(8)));
        if (hasText(item->instructions))
            block.push_back(text(*item->instructions, plain(8)));
        append(roll, { column(std::move(block), Align::Stretch), gap(4) });
    }

    // The dashed rule is added together with the instructions, so a receipt without them does not
    // end in an empty section.
    if (hasText(prescription->instructions))
        append(roll,
            { InvoicePdfService::_dashedDivider(), gap(4), text(*prescription->instructions, plain(8)) });
    append(roll, { gap(10), text(u"Not for sale."_s, grey(7), Align::Center) });

    return PdfDocumentWriter::writeRoll(column(std::move(roll), Align::Stretch), now.toQDateTime());
}

} // namespace tovira
