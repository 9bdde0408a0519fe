#pragma once

#include <QObject>

#include <utility>

namespace tovira {

/// The body of a notifying property's setter: stores `value` in `member` and emits `changed`
/// of `object`, only when the value differs, so that bindings are not re-evaluated for nothing.
template<class Object, class Signal, class T, class U>
void setNotifying(Object *object, T &member, U &&value, Signal changed)
{
    if (member == value)
        return;
    member = std::forward<U>(value);
    Q_EMIT(object->*changed)();
}

} // namespace tovira
