#pragma once

#include <QString>

namespace tovira {

/// Names one font that covers the whole Arabic script as the first substitute of a Latin
/// family. Left to the system's fallback, an Urdu name takes most letters from a font that
/// lacks some of Urdu's own (ہ, ے), which then come from yet another font: drawn as boxes on
/// screen, or apart from the letters they should join on paper.
void addArabicScriptFallback(const QString &family);

} // namespace tovira
