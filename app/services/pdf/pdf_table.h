#pragma once

#include "services/pdf/pdf_layout.h"

#include <QString>

#include <vector>

namespace tovira::pdf {

/// The content of a ruled table: a header row on light grey and one row per record.
struct TableSpec
{
    std::vector<QString> header;
    /// One alignment per column, used for the header cells too.
    std::vector<Align> aligns;
    TextStyle headerStyle;
    TextStyle cellStyle;
    std::vector<std::vector<QString>> rows;
};

/// A table as wide as it is given, the width shared among the columns in proportion to
/// their natural widths; cells padded by 5 pt and centred vertically, 1 pt black rules
/// around and between all cells. Across pages it splits between rows, header repeated.
[[nodiscard]] NodePtr table(TableSpec spec);

} // namespace tovira::pdf
