/*
 * Counts the top-level items of a JSON list with a small state machine over its characters. The
 * state lives in members, so a piece may end anywhere, even inside a string or after a backslash.
 */
#include "platform/supabase/json_list_counter.h"

namespace tovira {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

qsizetype JsonListCounter::feed(QByteArrayView piece)
{
    for (const char c : piece) {
        if (_start == Start::NotList)
            break;
        if (_inString) {
            if (_escaped)
                _escaped = false;
            else if (c == '\\')
                _escaped = true;
            else if (c == '"')
                _inString = false;
            continue;
        }
        if (isSpace(c))
            continue;
        if (_start == Start::Unknown) {
            _start = c == '[' ? Start::List : Start::NotList;
            _depth = 1;
            _expectingItem = true;
            continue;
        }
        if (_depth == 0)
            continue;
        if (c == ',') {
            // Only a comma at depth 1 announces an item: [[1,2],3] counts 2, since the inner comma
            // is met at depth 2.
            _expectingItem = _depth == 1;
            continue;
        }
        // Clearing the flag here keeps the empty list [] at zero items.
        if (c == ']' || c == '}') {
            --_depth;
            _expectingItem = false;
            continue;
        }
        if (_depth == 1 && _expectingItem) {
            ++_items;
            _expectingItem = false;
        }
        if (c == '"')
            _inString = true;
        else if (c == '[' || c == '{')
            ++_depth;
    }
    return _items;
}

} // namespace tovira
