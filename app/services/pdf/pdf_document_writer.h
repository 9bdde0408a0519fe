#pragma once

#include "services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QDateTime>

namespace tovira::pdf {

/// Paints laid-out content into PDF bytes. The creation time is given, so that the same
/// content at the same time gives the same bytes.
class PdfDocumentWriter
{
public:
    /// A4 pages with 32 pt margins; content that does not fit one page continues on the next.
    [[nodiscard]] static QByteArray writeA4(const NodePtr &body, const QDateTime &created);
    /// One page of an 80 mm roll with 3 mm margins, as long as its content.
    [[nodiscard]] static QByteArray writeRoll(const NodePtr &body, const QDateTime &created);
};

} // namespace tovira::pdf
