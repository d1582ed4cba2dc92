/*
 * Tests DoneFlag, a flag that any thread can raise and that awaitHandlingEvents waits on while
 * still running the Qt event loop. Work is scheduled with zero-delay single-shot timers, which
 * fire only once an event loop handles events. A timer that fires before the wait returns
 * therefore shows that the wait handled events. Nested waits and a flag raised before the wait are
 * covered too.
 */
#include "platform/comm/DoneFlag.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <thread>

using platform::DoneFlag;

TEST(DoneFlag, AwaitKeepsHandlingEventsUntilAnotherThreadRaisesIt)
{
    DoneFlag flag;
    std::atomic<bool> ticked = false;
    std::thread raiser;
    // The raiser starts only once the waiting loop handles events.
    QTimer::singleShot(0, [&] {
        ticked = true;
        raiser = std::thread([&] { flag.raise(); });
    });
    flag.awaitHandlingEvents();
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(flag.isRaised());
    raiser.join();
}

TEST(DoneFlag, NestedWaitsAllEnd)
{
    DoneFlag flag;
    bool innerReturned = false;
    std::thread raiser;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { raiser = std::thread([&] { flag.raise(); }); });
        // This inner wait runs inside the outer wait's event handling. The single raise must end
        // both, and the outer wait can only return after this one has set innerReturned.
        flag.awaitHandlingEvents();
        innerReturned = true;
    });
    flag.awaitHandlingEvents();
    raiser.join();
    EXPECT_TRUE(innerReturned);
}

TEST(DoneFlag, RaisedFlagIsNotWaitedFor)
{
    DoneFlag flag;
    // Raised before the wait, with no timer left to raise it: the wait must return at once, or the
    // test hangs.
    flag.raise();
    flag.awaitHandlingEvents();
    EXPECT_TRUE(flag.isRaised());
}
