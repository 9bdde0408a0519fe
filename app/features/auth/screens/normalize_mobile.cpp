/*
 * Strips everything but ASCII digits from a typed number, resolves its prefix and accepts 8 to 15
 * digits that do not start with 0.
 */
#include "features/auth/screens/normalize_mobile.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

std::optional<QString> normalizeMobile(QStringView text)
{
    static const QRegularExpression pakistaniMobile(u"^0?3\\d{9}$"_s);
    static const QRegularExpression international(u"^[1-9]\\d{7,14}$"_s);

    const QStringView trimmed = text.trimmed();
    QString digits;
    for (const QChar c : trimmed) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    // Without a plus, "0092..." loses its 00, "0300 1234567" becomes 923001234567, and another
    // leading 0 is refused because its country is unknown.
    if (!trimmed.startsWith(u'+')) {
        if (digits.startsWith(u"00"_s))
            digits.remove(0, 2);
        else if (pakistaniMobile.match(digits).hasMatch())
            digits = u"92"_s + digits.right(10);
        else if (digits.startsWith(u'0'))
            return std::nullopt;
    }
    if (!international.match(digits).hasMatch())
        return std::nullopt;
    return digits;
}

} // namespace tovira
