// The way out. Kept apart from the other link tests: it releases every
// message box for the rest of the process, as the program's end does.
#include "tests/serial/LinkFixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace std::chrono_literals;

using ShutDown = LinkTest;

TEST_F(ShutDown, EndsAWatcherThatWaitsForTheSensor)
{
    openPty();
    ASSERT_TRUE(form->PortOpen);
    ASSERT_EQ(api.runningThreads(), 1);
    ShutDownSerialLink();
    EXPECT_EQ(api.runningThreads(), 0);
    EXPECT_NE(ComHandle.load(), nullptr) << "the port itself is left to the process's end";
}

TEST_F(ShutDown, EndsAWatcherWhoseMessageNobodyShowsAnyMore)
{
    api.fail(Call::PostMessageA, ERROR_NOT_ENOUGH_MEMORY);
    openPty();
    ASSERT_TRUE(form->PortOpen);
    pty.write(DistanceFrame(100, 0));
    // No event handling from here on, as after the message loop has ended:
    // the watcher's box is never shown and it waits for it.
    for (int i = 0; i < 5000 && api.count(Call::PostMessageA) == 0; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(api.count(Call::PostMessageA), 1);
    std::this_thread::sleep_for(20ms);

    ShutDownSerialLink();
    EXPECT_EQ(api.runningThreads(), 0);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(ShutDown, TeardownDuringTheWayOutStillWaitsForTheWatcher)
{
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> watcherHeld = false;
    std::atomic<bool> portOpenOnRelease = false;
    api.onCall(Call::WaitForEvent, [&] {
        watcherHeld = true;
        // Bounded: a test that fails before its release must not hang the watcher.
        released.wait_for(10s);
        portOpenOnRelease = ComHandle != nullptr;
    });
    openPty();
    ASSERT_TRUE(form->PortOpen);
    pty.write("x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcherHeld.load(); }));

    // The application ends every event loop while the close waits for the
    // watcher, which goes on a little later.
    std::thread releaser;
    QTimer::singleShot(0, form.get(), [&] {
        QCoreApplication::exit(0);
        releaser = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            release.set_value();
        });
    });
    click(form->BitBtn1);
    releaser.join();
    EXPECT_TRUE(portOpenOnRelease) << "nothing closed under the watcher";
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    EXPECT_EQ(ComHandle.load(), nullptr);
    EXPECT_EQ(api.count(Call::ClosePort), 1);
    ShutDownSerialLink();
    EXPECT_EQ(api.runningThreads(), 0);
}
