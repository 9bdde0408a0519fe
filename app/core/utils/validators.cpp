#include "core/utils/validators.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

std::optional<QString> Validators::required(const std::optional<QString> &value, const QString &label)
{
    if (!value || value->trimmed().isEmpty())
        return label + u" is required"_s;
    return std::nullopt;
}

std::optional<QString> Validators::email(const std::optional<QString> &value)
{
    // ASCII classes on purpose: the address must not hold "+" or non-ASCII letters, and the
    // last label has two to four characters.
    static const QRegularExpression pattern(
        uR"(\A[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\.)+[A-Za-z0-9_-]{2,4}\z)"_s);
    const QString trimmed = value ? value->trimmed() : QString();
    if (trimmed.isEmpty())
        return u"Email is required"_s;
    if (!pattern.match(trimmed).hasMatch())
        return u"Enter a valid email address"_s;
    return std::nullopt;
}

std::optional<QString> Validators::password(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return u"Password is required"_s;
    if (value->size() < 6)
        return u"Password must be at least 6 characters"_s;
    return std::nullopt;
}

} // namespace tovira
