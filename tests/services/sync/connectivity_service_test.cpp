/*
 * Checks how lists of connection kinds become a yes or no answer, both on request and as a stream
 * of changes. A fake monitor is handed to the service and then driven through a reference kept by
 * the test, and each change is watched through a Qt signal and an async stream side by side.
 * Listeners must be in place before the fake is driven. The await helper lets exceptions through,
 * so failures can be checked with EXPECT_THROW.
 */
#include "platform/supabase/await_task.h"
#include "services/sync/connectivity_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace tovira {
namespace {

using Kind = ConnectivityKind;
using test::await;

TEST(ConnectivityService, OnlineWhenAnyKindIsNotNone)
{
    struct Case
    {
        const char *name;
        QList<Kind> kinds;
        bool online;
    };
    // One kind other than none is enough, wherever it stands in the list. An empty list counts as
    // offline.
    const std::vector<Case> cases {
        { "wifi and vpn", { Kind::wifi, Kind::vpn }, true },
        { "other alone", { Kind::other }, true },
        { "none before ethernet", { Kind::none, Kind::ethernet }, true },
        { "empty", {}, false },
        { "none alone", { Kind::none }, false },
        { "none twice", { Kind::none, Kind::none }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ConnectivityService service(std::make_unique<FakeConnectivityMonitor>(c.kinds));
        EXPECT_EQ(await(service.isOnlineNow()), c.online);
    }
}

// Collects values until the count is reached, or fewer if the stream ends first. The service is
// held by reference and must outlive the task.
QCoro::Task<QList<bool>> firstValues(ConnectivityService &service, int count)
{
    auto stream = service.onStatusChange();
    QList<bool> values;
    for (auto it = co_await stream.begin(); it != stream.end(); co_await ++it) {
        values.append(*it);
        // Leaves before the next increment, which would wait for a value that may never come.
        if (values.size() == count)
            break;
    }
    co_return values;
}

TEST(ConnectivityService, EveryChangedListIsDeliveredEvenWithTheSameAnswer)
{
    auto monitor = std::make_unique<FakeConnectivityMonitor>(QList<Kind> { Kind::none });
    // Taken before the move. The object stays at the same address, so the reference is valid for
    // as long as the service owns the monitor.
    FakeConnectivityMonitor &fake = *monitor;
    ConnectivityService service(std::move(monitor));
    QSignalSpy changes(&service, &ConnectivityService::statusChanged);
    // The task runs up to its first wait at once, so it is already listening when the first change
    // is made.
    auto streamed = firstValues(service, 3);

    fake.setKinds({ Kind::wifi });
    fake.setKinds({ Kind::wifi, Kind::vpn });
    fake.setKinds({ Kind::wifi, Kind::vpn }); // no change of list: no notice
    fake.setKinds({});

    // Four calls give three values: wifi is true, wifi with vpn is true again, the repeated list
    // gives nothing, and the empty list is false. The starting state is not delivered.
    EXPECT_EQ(await(std::move(streamed)), (QList<bool> { true, true, false }));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes.at(0).at(0).toBool(), true);
    EXPECT_EQ(changes.at(1).at(0).toBool(), true);
    EXPECT_EQ(changes.at(2).at(0).toBool(), false);
}

TEST(ConnectivityService, MonitorFailuresArePassedOn)
{
    auto monitor = std::make_unique<FakeConnectivityMonitor>();
    FakeConnectivityMonitor &fake = *monitor;
    ConnectivityService service(std::move(monitor));

    fake.failNextCheck(u"no monitor"_s);
    EXPECT_THROW(await(service.isOnlineNow()), ConnectivityError);
    // The failure applies to one check; the next one answers normally.
    EXPECT_TRUE(await(service.isOnlineNow()));

    QSignalSpy failures(&service, &ConnectivityService::statusFailed);
    // Asks for two values although one will arrive, so the task is still waiting when the stream
    // fails. With a count of 1 it would already have finished.
    auto streamed = firstValues(service, 2);
    fake.setKinds({ Kind::ethernet });
    fake.failStream(u"monitor stopped"_s);
    EXPECT_THROW(await(std::move(streamed)), ConnectivityError);
    EXPECT_EQ(failures.size(), 1);
}

TEST(ConnectivityService, SystemMonitorAnswersWithOrWithoutAPlatformBackend)
{
    ConnectivityService service;
    // The kind itself depends on the machine, so just the number of entries is checked.
    const QList<Kind> kinds = await(service.monitor().checkConnectivity());
    EXPECT_EQ(kinds.size(), 1);
}

} // namespace
} // namespace tovira
