#pragma once

#include <QString>
#include <QStringList>

namespace tovira::test {

/// Collects Qt messages of warning level and above while alive.
class MessageCollector
{
public:
    MessageCollector();
    ~MessageCollector();
    MessageCollector(const MessageCollector &) = delete;
    MessageCollector &operator=(const MessageCollector &) = delete;

    [[nodiscard]] QStringList messages() const;

private:
    void *_previous;
};

} // namespace tovira::test
