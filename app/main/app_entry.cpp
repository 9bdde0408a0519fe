#include "main/app_entry.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

void prepareQmlEngine(QQmlEngine &engine)
{
    engine.addImportPath(u"qrc:/"_s);
}

QUrl rootQmlUrl()
{
    return QUrl(u"qrc:/Tovira/Main.qml"_s);
}

int runApplication(int argc, char *argv[])
{
    // Qt Charts in QML needs a widgets application object.
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Tovira System"_s);
    QApplication::setOrganizationName(u"Tovira"_s);
    QQuickStyle::setStyle(u"Material"_s);

    QQmlApplicationEngine engine;
    prepareQmlEngine(engine);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &application,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(rootQmlUrl());
    if (engine.rootObjects().isEmpty())
        return 1;
    return QApplication::exec();
}

} // namespace tovira
