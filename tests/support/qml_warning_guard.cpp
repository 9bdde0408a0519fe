#include "support/qml_warning_guard.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira::test {
namespace {

QtMessageHandler previousHandler = nullptr;

/// Warnings printed by Qt's own code about Qt's own files, with nothing of ours behind them:
/// a pattern matched against the message, and why it may pass. None is needed today; every
/// warning seen in a run of the suite came from the application's own QML.
struct AllowedWarning
{
    QString pattern;
    QString reason;
};
const QList<AllowedWarning> allowedWarnings = {};

/// A warning about QML: one from the engine's categories, or one that names a QML file's line.
bool aboutQml(const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression qmlLocation(u"\\.qml:\\d+"_s);
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    return category.startsWith("qt.qml") || category == "qml" || category == "js"
        || (context.file && QByteArray(context.file).endsWith(".qml"))
        || qmlLocation.match(message).hasMatch();
}

bool allowed(const QString &message)
{
    for (const AllowedWarning &warning : allowedWarnings) {
        if (QRegularExpression(warning.pattern).match(message).hasMatch())
            return true;
    }
    return false;
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (type == QtDebugMsg || type == QtInfoMsg || !aboutQml(context, message) || allowed(message))
        return;
    ADD_FAILURE() << "QML warning: " << message.toStdString();
}

} // namespace

void failTestsOnQmlWarnings()
{
    previousHandler = qInstallMessageHandler(handle);
}

} // namespace tovira::test
