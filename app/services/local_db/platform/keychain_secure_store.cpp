/*
 * Reads, writes and deletes text entries in the system's secure store with one QtKeychain job per
 * call. Each method prepares a job, awaits run() until the job has finished, and then judges its
 * error code. A missing entry is a normal outcome for read and remove; other errors become a
 * SecureStoreError built by failure().
 */
#include "services/local_db/platform/keychain_secure_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

/// Starts the job and waits for its end. The flag covers a job that finishes inside
/// start(), before anything awaits its signal.
QCoro::Task<void> run(QKeychain::Job &job)
{
    // Lives in the coroutine frame, so the lambda's reference stays valid while run() is
    // suspended.
    bool finished = false;
    // Connected before start(), or a job that finishes at once would go unnoticed and the wait
    // below would never end.
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    if (!finished)
        co_await qCoro(&job, &QKeychain::Job::finished);
}

SecureStoreError failure(const QKeychain::Job &job, const QString &action)
{
    return SecureStoreError(u"The secure store could not %1 an entry (%2): %3"_s.arg(action)
                                .arg(int(job.error()))
                                .arg(job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : _service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(_service);
    // QtKeychain jobs delete themselves after finishing by default. The unique_ptr owns this one,
    // and its error and text are read after the end, so self-deletion would mean use after free
    // and a double delete.
    job->setAutoDelete(false);
    job->setKey(key);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failure(*job, u"read"_s);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(_service);
    job->setAutoDelete(false);
    job->setKey(key);
    job->setTextData(value);
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        throw failure(*job, u"write"_s);
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(_service);
    job->setAutoDelete(false);
    job->setKey(key);
    co_await run(*job);
    // A missing entry already is the wanted end state, so repeating a removal does no harm.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(*job, u"delete"_s);
}

} // namespace tovira
