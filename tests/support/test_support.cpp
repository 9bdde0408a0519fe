#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace tovira::test {
namespace {
QStringList *collected = nullptr;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && collected)
        collected->append(message);
}
} // namespace

MessageCollector::MessageCollector()
{
    collected = new QStringList;
    _previous = reinterpret_cast<void *>(qInstallMessageHandler(collect));
}

MessageCollector::~MessageCollector()
{
    qInstallMessageHandler(reinterpret_cast<QtMessageHandler>(_previous));
    delete collected;
    collected = nullptr;
}

QStringList MessageCollector::messages() const
{
    return collected ? *collected : QStringList {};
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
