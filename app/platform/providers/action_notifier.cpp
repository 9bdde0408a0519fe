/*
 * Builds the signed-out failure text that both run*Operation templates throw as AppException.
 */
#include "platform/providers/action_notifier.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

QString loginRequiredMessage(const QString &verb)
{
    return u"You must be logged in to "_s + verb + u'.';
}

} // namespace tovira
