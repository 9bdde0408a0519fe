/*
 * Fills a doctor from a backend row and builds the name shown for it.
 */
#include "models/doctor.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Doctor::Fields Doctor::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

QString Doctor::displayName() const
{
    const Fields &f = fields();
    QString name = u"Dr. "_s + f.fullName;
    // An empty specialization counts as absent, so the name never ends in " ()".
    if (f.specialization && !f.specialization->isEmpty())
        name += u" ("_s + *f.specialization + u')';
    return name;
}

} // namespace tovira
