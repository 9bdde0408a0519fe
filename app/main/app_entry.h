#pragma once

#include <QUrl>

class QQmlEngine;

namespace tovira {

/// The application's entry point, called by the host program.
int runApplication(int argc, char *argv[]);

/// Prepares an engine to load the application's QML module (import path, style).
void prepareQmlEngine(QQmlEngine &engine);

/// Address of the root QML file inside the application library.
[[nodiscard]] QUrl rootQmlUrl();

} // namespace tovira
