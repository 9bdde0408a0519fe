#pragma once

#include "platform/providers/provider_container.h"

#include <QString>

#include <utility>

namespace tovira {

/// What a QML-facing holder of a provider's value keeps besides the value: whether it is still
/// loading, the text of its failure, and the provider's subscription for as long as it lives.
class ProviderStatus
{
public:
    [[nodiscard]] bool loading() const { return _loading; }
    [[nodiscard]] const QString &errorMessage() const { return _errorMessage; }

    void keep(ProviderSubscription subscription) { _subscription = std::move(subscription); }

    /// Takes the loading state and failure of a provider's value; true when either changed.
    template<class T>
    [[nodiscard]] bool follow(const AsyncValue<T> &value)
    {
        const QString error = value.hasError() ? value.errorText() : QString();
        if (value.isLoading() == _loading && error == _errorMessage)
            return false;
        _loading = value.isLoading();
        _errorMessage = error;
        return true;
    }

private:
    bool _loading = true;
    QString _errorMessage;
    ProviderSubscription _subscription;
};

} // namespace tovira
