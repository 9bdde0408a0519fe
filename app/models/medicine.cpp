/*
 * Fills a medicine from a backend row and builds the name shown for it.
 */
#include "models/medicine.h"

using namespace Qt::Literals::StringLiterals;

namespace tovira {

Medicine::Fields Medicine::readFields(const QCborMap &row)
{
    return readJsonFields(row, jsonFields);
}

QString Medicine::displayName() const
{
    const Fields &f = fields();
    // An empty strength counts as absent, giving the bare name without " ()".
    if (f.strength && !f.strength->isEmpty())
        return f.medicineName + u" ("_s + *f.strength + u')';
    return f.medicineName;
}

} // namespace tovira
