#include "support/test_support.h"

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
    return collected ? *collected : QStringList{};
}

} // namespace tovira::test
