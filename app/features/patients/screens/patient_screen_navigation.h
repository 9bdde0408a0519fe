#pragma once

#include "core/navigation/page_navigator.h"

#include <QString>
#include <QVariant>

namespace tovira {

/// How the patient pages move between routes, through the application's router.
namespace PatientScreenNavigation {

/// Puts the route's page in place of the current one, whether or not a page lies below.
void replaceWith(PageNavigator &navigator, const QString &path, const QVariant &extra);
/// Opens the route's page on top of the current one.
void open(PageNavigator &navigator, const QString &path, const QVariant &extra = QVariant());

} // namespace PatientScreenNavigation

} // namespace tovira
