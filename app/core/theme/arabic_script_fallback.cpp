#include "core/theme/arabic_script_fallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

void addArabicScriptFallback(const QString &family)
{
    static const QStringList covering = { u"Noto Sans Arabic UI"_s, u"Noto Sans Arabic"_s,
        u"Noto Naskh Arabic UI"_s, u"Noto Naskh Arabic"_s };
    QStringList found;
    for (const QString &candidate : covering) {
        if (QFontDatabase::hasFamily(candidate))
            found.append(candidate);
    }
    if (!found.isEmpty())
        QFont::insertSubstitutions(family, found);
}

} // namespace tovira
