#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace tovira {

/// Counts the items of a JSON list as its text arrives in pieces, without parsing it: an item
/// counts from its first character, so a list longer than a limit shows before the item past
/// it is read. A text that does not start with a list counts none.
class JsonListCounter
{
public:
    /// Reads the next piece; the items begun so far.
    qsizetype feed(QByteArrayView piece);
    [[nodiscard]] qsizetype items() const { return _items; }

private:
    enum class Start { Unknown, List, NotList };

    Start _start = Start::Unknown;
    int _depth = 0;
    bool _inString = false;
    bool _escaped = false;
    bool _expectingItem = false;
    qsizetype _items = 0;
};

} // namespace tovira
