#pragma once

#include "backend/standin_client.h"
#include "backend_probe.h"
#include "features/auth/providers/auth_providers.h"
#include "services/database/backend_client_provider.h"
#include "services/database/secure_session_storage.h"
#include "services/database/supabase_service.h"
#include "services/local_db/app_database_provider.h"
#include "services/local_db/platform/documents_folder.h"
#include "services/local_db/platform/secure_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tovira::test {

/// The real session state holder over the backend stand-in: the run's backend client points
/// at the stand-in and keeps its session in an in-memory secure store. A fixture starts it in
/// SetUp (skipping the test when no stand-in runs), binds its container to it and stops it in
/// TearDown. Starting it again without a stop is a new run of the program: a new backend
/// client over the same secure store and documents folder.
class StandinSession
{
public:
    /// Points the run's backend client at the stand-in, or at `address` in its place (a relay
    /// to it); false when none runs.
    [[nodiscard]] bool start(const QString &address = {})
    {
        const auto found = standIn();
        if (!found)
            return false;
        backend = std::make_unique<StandinClient>(*found);
        service = std::make_unique<SupabaseService>(*store);
        QCoro::waitFor(service->initialize(address.isEmpty() ? found->url : address, found->anonKey));
        requests.attach(service->client());
        return true;
    }

    /// Clears the stand-in's faults and ends the backend client; a start after it begins with
    /// a fresh documents folder.
    void stop()
    {
        if (backend)
            backend->control("DELETE", QStringLiteral("faults"));
        service.reset();
        documents.reset();
    }

    /// Gives the container the session over the stand-in: its client and an online machine;
    /// with `ownFolders` also this session's folders (bindFolders).
    void bind(ProviderContainer &container, bool ownFolders = true)
    {
        container.overrideWithValue(backendClientProvider, &client());
        container.overrideWithValue<AuthRepository::OnlineCheck>(
            onlineCheckProvider, []() -> QCoro::Task<bool> { co_return true; });
        if (ownFolders)
            bindFolders(container);
    }

    /// A new container bound to the session with its folders.
    [[nodiscard]] std::unique_ptr<ProviderContainer> boundContainer()
    {
        auto container = std::make_unique<ProviderContainer>();
        bind(*container);
        return container;
    }

    /// Gives the container this session's secure store and its documents folder, which the
    /// first call makes and stop() removes.
    void bindFolders(ProviderContainer &container)
    {
        if (!documents)
            documents = std::make_unique<QTemporaryDir>();
        container.overrideWithValue<std::shared_ptr<SecureStore>>(secureStoreProvider, store);
        container.overrideWithValue<std::shared_ptr<DocumentsFolder>>(
            documentsFolderProvider, std::make_shared<FixedDocumentsFolder>(documents->path()));
    }

    /// Every backend call of the session but sign-out gives up after `deadline`, so that a
    /// request the stand-in holds ends in a failure within the test.
    static void shortDeadline(ProviderContainer &container, std::chrono::milliseconds deadline)
    {
        container.overrideFactory(authRepositoryProvider, [deadline](Ref &ref) {
            SupabaseClient &client = *ref.watch(backendClientProvider);
            return std::make_shared<AuthRepository>(AuthService(client, { .timeout = deadline }),
                AuthRepository::remoteClinicReader(client), ref.watch(appDatabaseProvider),
                ref.watch(onlineCheckProvider));
        });
    }

    /// The container's session holder once no operation of it runs.
    static std::shared_ptr<AuthNotifier> settled(ProviderContainer &container)
    {
        auto holder = container.read(authProvider);
        while (holder->busy()) {
            QSignalSpy changed(holder.get(), &AuthNotifier::stateChanged);
            EXPECT_TRUE(changed.wait(30000)) << "the session state never settled";
        }
        return holder;
    }

    /// Signs up a fresh account through the container's holder: with a clinic name it creates
    /// that clinic (an admin), else it joins by `inviteCode`. Fails the test unless signed in.
    static std::shared_ptr<AuthNotifier> signUp(ProviderContainer &container, const QString &fullName,
        const std::optional<QString> &clinicName, const std::optional<QString> &inviteCode = std::nullopt)
    {
        auto holder = settled(container);
        QCoro::waitFor(holder->signUp(StandinClient::uniqueEmail(), QStringLiteral("secret-pass"), fullName,
            clinicName, inviteCode, std::nullopt));
        EXPECT_TRUE(holder->signedIn()) << holder->error().toStdString();
        return holder;
    }

    /// Whether the backend session is kept in the secure store (remember me).
    [[nodiscard]] bool sessionKept() const
    {
        return QCoro::waitFor(store->read(SecureSessionStorage::key.toString())).has_value();
    }

    /// The JSON bodies of the requests sent since start() or requests.clear() that carry
    /// `key` (every body when it is empty; a request without one counts as an empty object).
    [[nodiscard]] QList<QJsonObject> sentBodies(const QString &key = {}) const
    {
        QList<QJsonObject> bodies;
        for (const QByteArray &body : requests.bodies()) {
            const QJsonObject object = QJsonDocument::fromJson(body).object();
            if (key.isEmpty() || object.contains(key))
                bodies.append(object);
        }
        return bodies;
    }

    /// Requests of the stand-in matching `fault` get it until stop().
    void addFault(const QJsonObject &fault) const
    {
        ASSERT_EQ(backend->control("POST", QStringLiteral("faults"), fault).status, 204);
    }

    /// The session's backend client, made by start().
    [[nodiscard]] SupabaseClient &client() const { return service->client(); }

    std::unique_ptr<StandinClient> backend;
    std::shared_ptr<InMemorySecureStore> store = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<SupabaseService> service;
    std::unique_ptr<QTemporaryDir> documents;
    BackendProbe requests;
};

} // namespace tovira::test
