/*
 * Reaches the session state holder as a plain QObject, by property and method names through Qt's
 * meta-object system. setAuth subscribes to the holder, the getters reread its properties on each
 * call, and call looks up a method and runs it at once. The single changed signal stands for a new
 * flag, a new error text and a replaced or destroyed holder.
 */
#include "features/auth/screens/auth_state_view.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <array>

namespace tovira {

namespace {

// The holder's property names for the busy flag and the error text.
constexpr const char *busyProperty = "busy";
constexpr const char *errorProperty = "error";

} // namespace

AuthStateView::AuthStateView(QObject *parent)
    : QObject(parent)
{
}

void AuthStateView::setAuth(QObject *auth)
{
    if (_auth == auth)
        return;
    for (const auto &connection : std::as_const(_connections))
        disconnect(connection);
    _connections.clear();
    _auth = auth;
    if (auth) {
        const QMetaObject *meta = auth->metaObject();
        // The holder's notify signals are known only at run time, and connecting by QMetaMethod
        // needs one for both ends, so changed is looked up by its signature.
        const int changedSlot = metaObject()->indexOfSignal("changed()");
        for (const char *name : { busyProperty, errorProperty }) {
            const int index = meta->indexOfProperty(name);
            if (index < 0 || !meta->property(index).hasNotifySignal())
                continue;
            _connections.append(
                connect(auth, meta->property(index).notifySignal(), this, metaObject()->method(changedSlot)));
        }
        // Qt clears a QPointer before it emits destroyed, so listeners that reread now already get
        // false and an empty text.
        _connections.append(connect(auth, &QObject::destroyed, this, &AuthStateView::changed));
    }
    Q_EMIT changed();
}

QVariant AuthStateView::_read(const char *name) const
{
    return _auth ? _auth->property(name) : QVariant();
}

bool AuthStateView::busy() const
{
    return _read(busyProperty).toBool();
}

QString AuthStateView::errorText() const
{
    return _read(errorProperty).toString();
}

bool AuthStateView::call(const char *method, const QVariantList &arguments) const
{
    if (!_auth)
        return false;
    const QMetaObject *meta = _auth->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod candidate = meta->method(i);
        // The first method that matches in name and argument count decides: if an argument then
        // fails to convert, no other overload is tried.
        if (candidate.name() != method || candidate.parameterCount() != arguments.size())
            continue;
        QVariantList converted;
        for (int p = 0; p < arguments.size(); ++p) {
            const QMetaType type = candidate.parameterMetaType(p);
            QVariant value = arguments.at(p);
            if (type.id() != QMetaType::QVariant) {
                if (value.isNull())
                    value = QVariant(type);
                else if (!value.convert(type))
                    return false;
            }
            converted.append(value);
        }
        std::array<QGenericArgument, 10> args;
        for (int p = 0; p < converted.size(); ++p) {
            // A QVariant parameter takes the address of the variant itself, other types the
            // address of the value inside. Both point into converted, which must not change before
            // the invoke.
            const bool isVariant = candidate.parameterMetaType(p).id() == QMetaType::QVariant;
            args[static_cast<size_t>(p)] = isVariant
                ? QGenericArgument("QVariant", &converted[p])
                : QGenericArgument(converted[p].metaType().name(), converted[p].constData());
        }
        // Unfilled entries mark the end of the arguments. The result says whether the method was
        // invoked, not what it returned.
        return candidate.invoke(_auth.data(), Qt::DirectConnection, args[0], args[1], args[2], args[3],
            args[4], args[5], args[6], args[7], args[8], args[9]);
    }
    return false;
}

} // namespace tovira
