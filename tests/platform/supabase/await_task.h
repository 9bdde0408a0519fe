#pragma once

#include "support/await_task.h"

#include <QTcpServer>

namespace tovira::test {

/// A loopback port with nothing listening on it.
inline quint16 closedLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace tovira::test
