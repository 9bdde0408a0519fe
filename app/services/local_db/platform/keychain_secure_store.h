#pragma once

#include "services/local_db/platform/secure_store.h"

namespace tovira {

/// The operating system's secure store (Secret Service on Linux, Credential Manager on
/// Windows) through QtKeychain, one entry per key under the application's service name.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("tovira"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
};

} // namespace tovira
