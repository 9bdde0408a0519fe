#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace tovira::test {
namespace {
MessageCollector *innermost = nullptr;
} // namespace

// Every message goes on to the handler that was there before: a collector only listens, so
// the QML-warning guard still sees what is printed inside its scope.
void MessageCollector::collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Nested collectors each collect; the first handler that is not a collector gets it once.
    for (MessageCollector *collector = innermost; collector; collector = collector->_outer) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            collector->_messages.append(message);
        if (collector->_previous != collect) {
            if (collector->_previous)
                collector->_previous(type, context, message);
            return;
        }
    }
}

MessageCollector::MessageCollector()
    : _outer(innermost)
{
    innermost = this;
    _previous = qInstallMessageHandler(collect);
}

MessageCollector::~MessageCollector()
{
    qInstallMessageHandler(_previous);
    innermost = _outer;
}

QStringList MessageCollector::messages() const
{
    return _messages;
}

DocumentsOfFiles::DocumentsOfFiles(int count)
    : _configHome(qgetenv("XDG_CONFIG_HOME"))
{
    if (!_home.isValid())
        return;
    const QString documents = _home.filePath(QStringLiteral("Documents"));
    if (!QDir().mkpath(documents))
        return;
    for (int i = 0; i < count; ++i) {
        QFile file(QDir(documents).filePath(QStringLiteral("report-%1.pdf").arg(i, 2, 10, QChar(u'0'))));
        if (!file.open(QIODevice::WriteOnly))
            return;
    }
    QFile dirs(_home.filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly))
        return;
    dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.toUtf8() + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", _home.path().toUtf8());
    _valid = true;
}

DocumentsOfFiles::~DocumentsOfFiles()
{
    qputenv("XDG_CONFIG_HOME", _configHome);
}

} // namespace tovira::test
