/*
 * Reads a published version row and compares versions part by part as numbers, so 1.10.0 ranks
 * above 1.9.3, which a text comparison would reverse.
 */
#include "models/app_version_info.h"

#include "models/json_row.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

AppVersionInfo AppVersionInfo::fromJson(const QCborMap &row)
{
    const JsonRow r(row);
    (void)r.requiredText(u"platform"_s);
    (void)r.optionalText(u"release_notes"_s);
    return AppVersionInfo(r.requiredText(u"latest_version"_s), r.requiredText(u"download_url"_s));
}

std::array<qint64, 3> AppVersionInfo::_parse(QStringView version)
{
    const qsizetype plus = version.indexOf(u'+');
    const QStringView kept = plus < 0 ? version : version.left(plus);
    const auto pieces = kept.split(u'.');
    std::array<qint64, 3> numbers { 0, 0, 0 };
    // Pieces past the third are ignored: "2.1.x.9" gives 2, 1, 0.
    for (qsizetype i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        const qint64 value = pieces[i].trimmed().toLongLong(&ok, 10);
        numbers[size_t(i)] = ok ? value : 0;
    }
    return numbers;
}

bool AppVersionInfo::isNewer(QStringView current, QStringView latest)
{
    const auto a = _parse(current);
    const auto b = _parse(latest);
    // The first differing part decides: for current 2.0.0 and latest 1.9.9, 1 > 2 gives false and
    // the 9s are not compared.
    for (size_t i = 0; i < 3; ++i) {
        if (a[i] != b[i])
            return b[i] > a[i];
    }
    return false;
}

} // namespace tovira
