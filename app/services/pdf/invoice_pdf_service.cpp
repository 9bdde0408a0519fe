/*
 * Lays out an invoice as an A4 page or as a narrow receipt and returns the PDF bytes. Both
 * builders collect nodes from top to bottom in a vector, wrap them in one column and pass that to
 * PdfDocumentWriter. Small helpers keep number, line total and date the same in both layouts. The
 * printed date is the invoice's createdAt; now goes only to the writer.
 */
#include "services/pdf/invoice_pdf_service.h"

#include "core/utils/format_pkr.h"
#include "services/pdf/document_style.h"
#include "services/pdf/pdf_document_writer.h"
#include "services/pdf/pdf_table.h"

using namespace Qt::Literals::StringLiterals;
using namespace tovira::pdf;

namespace tovira {
namespace {

std::optional<QString> numberOf(const Invoice &invoice)
{
    // Turns an empty number into nullopt, so the value_or() fallbacks of the callers cover a
    // missing and an empty number alike.
    return hasText(invoice->invoiceNumber) ? invoice->invoiceNumber : std::nullopt;
}

// The comparison is exact and expects lower case: paid gives green, but Paid would fall through to
// the orange at the end.
QColor badgeColour(const QString &status)
{
    if (status == u"paid"_s)
        return { 0x38, 0x8E, 0x3C };
    if (status == u"refunded"_s)
        return { 0xD3, 0x2F, 0x2F };
    if (status == u"cancelled"_s)
        return { 0x75, 0x75, 0x75 };
    return { 0xF5, 0x7C, 0x00 };
}

double lineTotal(const InvoiceItem &item)
{
    // The cast makes the product a double: a quantity of 3 at 250.5 gives 751.5.
    return double(item->quantity) * item->unitPrice;
}

} // namespace

QString InvoicePdfService::_dateFormat(const DateTime &value)
{
    // AP switches hh to the 12-hour clock, so 14:05 prints as 02:05 PM.
    return formatDate(value, u"dd MMM yyyy, hh:mm AP"_s);
}

NodePtr InvoicePdfService::_dashedDivider()
{
    return text(u"- - - - - - - - - - - - - - - - - - - -"_s, { 8, false, dashGrey });
}

QString InvoicePdfService::documentName(const Invoice &invoice)
{
    // An invoice without a number is named after its id, so drafts still get distinct names as
    // long as their ids differ.
    return numberOf(invoice).value_or(invoice->id) + u".pdf"_s;
}

QByteArray InvoicePdfService::buildA4(const Invoice &invoice, const QString &clinicName, const DateTime &now)
{
    std::vector<NodePtr> page;
    const NodePtr identity = column({ text(clinicName, bold(20)), gap(4), text(u"Invoice"_s, grey(12)) });
    const NodePtr reference
        = column({ text(numberOf(invoice).value_or(u"Draft — number assigned after sync"_s), bold(14)),
                     gap(4), text(_dateFormat(invoice->createdAt), grey(10)), gap(4),
                     badge(invoice->status.toUpper(), badgeColour(invoice->status)) },
            Align::End);
    append(page,
        { row({ identity, reference }, Spread::SpaceBetween), gap(24), divider(), gap(12),
            text(u"Bill To"_s, grey(10)), gap(2), text(invoice->patientName, bold(13)) });
    // The gap and the heading are added together with the text, so an invoice without a diagnosis
    // leaves no blank space or lone label.
    if (hasText(invoice->diagnosis))
        append(page,
            { gap(10),
                column({ text(u"Diagnosis / Reason"_s, grey(10)), gap(2),
                    text(*invoice->diagnosis, plain(11)) }) });

    // Headers, alignments and the cells of each row match by position, so a new column must be
    // added to all three. The last braces start the rows empty.
    TableSpec items { { u"Item"_s, u"Qty"_s, u"Unit Price"_s, u"Total"_s },
        { Align::Start, Align::Center, Align::End, Align::End }, bold(10), plain(10), {} };
    for (const InvoiceItem &item : invoice->items)
        items.rows.push_back({ item->itemName, QString::number(item->quantity), formatPkr(item->unitPrice),
            formatPkr(lineTotal(item)) });
    // Prints the stored totalAmount; the line totals above are not summed or checked against it.
    // With no items, the table has its header but no rows.
    append(page,
        { gap(20), table(std::move(items)), gap(16),
            row({ text(u"Total: "_s, plain(12)), text(formatPkr(invoice->totalAmount), bold(14)) },
                Spread::End, Align::Center) });
    if (hasText(invoice->notes))
        append(page,
            { gap(24), column({ text(u"Notes"_s, grey(10)), gap(2), text(*invoice->notes, plain(10)) }) });

    // Built apart from the page so that it can stand as one block at the right of the thank-you
    // line.
    const NodePtr signature = column({ text(clinicName, bold(11)), gap(28), bar(160, 0.75, labelGrey), gap(4),
                                         text(u"Authorized Signature"_s, grey(9)) },
        Align::Center);
    append(page,
        { gap(40),
            column({ divider(), gap(16),
                row({ text(u"Thank you for visiting."_s, grey(10)), signature }, Spread::SpaceBetween,
                    Align::End) }) });

    // The vector is moved into the final column, so nothing may be appended to page after this.
    return PdfDocumentWriter::writeA4(column(std::move(page), Align::Start, true), now.toQDateTime());
}

QByteArray InvoicePdfService::buildThermalReceipt(
    const Invoice &invoice, const QString &clinicName, const DateTime &now)
{
    std::vector<NodePtr> roll;
    append(roll,
        { text(clinicName, bold(12), Align::Center), gap(4),
            text(_dateFormat(invoice->createdAt), grey(8), Align::Center), gap(8), _dashedDivider(), gap(4),
            text(u"Invoice: "_s + numberOf(invoice).value_or(u"Draft"_s), plain(9)),
            text(u"Patient: "_s + invoice->patientName, plain(9)),
            text(u"Status: "_s + invoice->status.toUpper(), plain(9)) });
    if (hasText(invoice->diagnosis))
        roll.push_back(text(u"Diagnosis: "_s + *invoice->diagnosis, plain(9)));
    append(roll, { gap(6), _dashedDivider(), gap(4) });
    for (const InvoiceItem &item : invoice->items) {
        // Quantity and unit price share one small text, such as 3 x followed by the formatted
        // price, because the receipt has no table columns. The line total stands opposite it.
        const QString quantity = QString::number(item->quantity) + u" x "_s + formatPkr(item->unitPrice);
        append(roll,
            { column({ text(item->itemName, plain(9)),
                         row({ text(quantity, grey(8)), text(formatPkr(lineTotal(item)), plain(9)) },
                             Spread::SpaceBetween, Align::Center) },
                  Align::Stretch),
                gap(3) });
    }
    append(roll,
        { gap(4), _dashedDivider(), gap(4),
            row({ text(u"TOTAL"_s, bold(10)), text(formatPkr(invoice->totalAmount), bold(10)) },
                Spread::SpaceBetween, Align::Center) });
    // Notes are printed without a heading here, unlike on the A4 page.
    if (hasText(invoice->notes))
        append(roll, { gap(6), text(*invoice->notes, plain(8)) });
    append(roll,
        { gap(14), text(clinicName, bold(9), Align::Center), gap(20),
            column({ bar(120, 0.75, labelGrey) }, Align::Center), gap(3),
            text(u"Authorized Signature"_s, grey(7), Align::Center), gap(10),
            text(u"Thank you!"_s, grey(9), Align::Center) });

    // Stretch gives the rows the full width, which SpaceBetween needs to push amounts to the right
    // edge.
    return PdfDocumentWriter::writeRoll(column(std::move(roll), Align::Stretch), now.toQDateTime());
}

} // namespace tovira
