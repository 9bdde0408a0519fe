#pragma once

#include "platform/providers/provider_container.h"
#include "platform/providers/provider_status.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <utility>

namespace tovira {

/// One figure (a count, a total, a summary) of a provider as a QML value, with its loading
/// state and the text of its failure. The value comes from the provider (bindValue).
class ProviderValue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY statusChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
    QML_ELEMENT
    QML_UNCREATABLE("Figures are made by their screens' C++ side.")

public:
    using QObject::QObject;

    [[nodiscard]] bool loading() const { return _status.loading(); }
    [[nodiscard]] QString errorMessage() const { return _status.errorMessage(); }
    /// The last value received; undefined until the first one.
    [[nodiscard]] QVariant value() const { return _value; }

    /// Keeps the provider's subscription for as long as this object lives.
    void keep(ProviderSubscription subscription) { _status.keep(std::move(subscription)); }

    /// A provider's value, converted; a loading or failed value keeps the figure shown so far.
    template<typename T, typename F>
    void setValue(const AsyncValue<T> &value, const F &toVariant)
    {
        if (value.hasValue()) {
            QVariant next = toVariant(value.value());
            if (next != _value) {
                _value = std::move(next);
                Q_EMIT valueChanged();
            }
        }
        if (_status.follow(value))
            Q_EMIT statusChanged();
    }

Q_SIGNALS:
    void statusChanged();
    void valueChanged();

private:
    QVariant _value;
    ProviderStatus _status;
};

/// Feeds a figure from an asynchronous provider for as long as the target lives; `toVariant`
/// turns the provider's value into what QML reads.
template<class P, class F>
void bindValue(ProviderContainer &container, const P &provider, ProviderValue *target, F toVariant)
{
    QPointer<ProviderValue> guarded(target);
    target->keep(container.listen(
        provider,
        [guarded, toVariant = std::move(toVariant)](const auto &value) {
            if (guarded)
                guarded->setValue(value, toVariant);
        },
        true));
}

/// Feeds a figure whose value QML reads as it is (a count, a total).
template<class P>
void bindValue(ProviderContainer &container, const P &provider, ProviderValue *target)
{
    bindValue(container, provider, target, [](const auto &value) { return QVariant::fromValue(value); });
}

} // namespace tovira
