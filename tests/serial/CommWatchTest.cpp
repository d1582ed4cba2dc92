#include "tests/serial/LinkFixture.h"

#include "chart/TFastLineSeries.h"
#include "monitor/Captions.h"
#include "platform/comm/CommNotifyEvent.h"

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <utility>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace std::chrono_literals;

namespace {

// distance(i) for frame i: a multiple of 10, so the chart's y is exact.
std::uint16_t Distance(std::size_t i)
{
    return static_cast<std::uint16_t>((i * 10) % 60000);
}

std::vector<std::uint8_t> Stream(std::size_t frames)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < frames; ++i) {
        const auto frame = DistanceFrame(Distance(i), 0x15);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    return bytes;
}

// Plays the sensor on its own thread: writes the bytes as fast as the port
// takes them, until they are all out or it is stopped.
class Sender {
public:
    Sender(Pty& pty, std::vector<std::uint8_t> bytes)
        : bytes_(std::move(bytes)), thread_([this, &pty] {
              while (sent_ < bytes_.size() && !stop_) {
                  const std::size_t n = pty.writeSome(bytes_.data() + sent_, bytes_.size() - sent_);
                  if (n == 0) std::this_thread::sleep_for(1ms);
                  sent_ += n;
              }
          })
    {
    }
    ~Sender() { finish(); }
    std::size_t finish()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return sent_;
    }
    std::size_t sent() const { return sent_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::atomic<std::size_t> sent_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

} // namespace

// Before it posts for a frame, the watcher asks the port once whether bytes
// are queued; a fault meant for the reader's own count skips that call.
constexpr int WatcherQueueChecks = 1;

class CommWatch : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        form->BitBtn2->setText(WaveformOnCaption);
    }

    void openAndStart()
    {
        openPty();
        ASSERT_TRUE(form->PortOpen);
        form->BitBtn2->setText(WaveformOnCaption);
    }

    bool awaitRx(std::int32_t total) { return QTest::qWaitFor([&] { return RxTotal >= total; }, 20000); }

    // The chart holds exactly the readings of the first `frames` frames, in order.
    void expectReadings(std::size_t frames)
    {
        const auto& ys = form->Series1->YValues();
        ASSERT_EQ(ys.Count(), static_cast<std::int32_t>(frames));
        for (std::size_t i = 0; i < frames; ++i)
            ASSERT_EQ(ys[static_cast<std::int32_t>(i)], Distance(i) / 10) << "frame " << i;
    }

    // Whether ReadDoneEvent is signalled (no notification outstanding).
    bool readDone() { return Sys().WaitForSingleObject(ReadDoneEvent, 0) == WAIT_OBJECT_0; }

    void awaitBox(const QString& text)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return ShownTexts().contains(text); }, 5000)) << text.toStdString();
    }
};

TEST_F(CommWatch, StreamReachesTheDecoderWholeAndInOrder)
{
    openAndStart();
    constexpr std::size_t frames = 20000;
    Sender sender(pty, Stream(frames));
    ASSERT_TRUE(awaitRx(frames * 8));
    EXPECT_EQ(sender.finish(), frames * 8);
    QTest::qWait(50);
    EXPECT_EQ(RxTotal, static_cast<std::int32_t>(frames * 8)) << "no byte read twice";
    EXPECT_EQ(form->Label10->text(), QString::number(frames * 8));
    EXPECT_EQ(form->Label4->text(), QString::number(Distance(frames - 1)));
    expectReadings(frames);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(readDone());
}

TEST_F(CommWatch, EveryNotificationFindsBytesToRead)
{
    openAndStart();
    const int postsBefore = api.count(Call::PostMessageA);
    const int readsBefore = api.count(Call::ReadFile);
    // Separate frames, as a sensor sends them: each may come while the
    // notification for the one before is still on its way.
    constexpr std::size_t frames = 300;
    std::thread sensor([&] {
        for (std::size_t i = 0; i < frames; ++i) {
            pty.write(DistanceFrame(Distance(i), 0x15));
            std::this_thread::sleep_for(std::chrono::microseconds(300 + 500 * (i % 3)));
        }
    });
    const bool received = awaitRx(frames * 8);
    sensor.join();
    ASSERT_TRUE(received);
    QTest::qWait(50);

    const int reads = api.count(Call::ReadFile) - readsBefore;
    EXPECT_EQ(api.count(Call::PostMessageA) - postsBefore, reads) << "no notification for bytes already read";
    EXPECT_GT(reads, 1);
    expectReadings(frames);
    EXPECT_TRUE(readDone());
}

// A frame that comes while the one before is on its way to the decoder: the
// notification for the first reads it when it came before the reader counted
// the queue, else one more notification does; none finds the queue empty.
TEST_F(CommWatch, FrameArrivingDuringANotificationIsReadOnce)
{
    struct Case {
        const char* name;
        Call arrivesBefore; // the call before which the second frame arrives
        int occurrence;     // of that call since the open
        int notifications;
    };
    const Case cases[] = {
        {"before the watcher's queue check", Call::ClearCommError, 1, 1},
        {"before the reader's queue count", Call::ClearCommError, 2, 1},
        {"before the read", Call::ReadFile, 1, 2},
        {"after the decode", Call::SetEvent, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RxTotal = 0;
        form->Series1->ClearPoints();
        openAndStart();
        const int postsBefore = api.count(Call::PostMessageA);
        const int readsBefore = api.count(Call::ReadFile);
        int calls = 0;
        api.onCall(c.arrivesBefore, [&] {
            if (++calls != c.occurrence) return;
            const int queuedBefore = queuedAtPort();
            pty.write(DistanceFrame(Distance(1), 0x15));
            for (int i = 0; i < 5000 && queuedAtPort() < queuedBefore + 8; ++i) std::this_thread::sleep_for(1ms);
        });
        pty.write(DistanceFrame(Distance(0), 0x15));
        ASSERT_TRUE(awaitRx(16));
        QTest::qWait(50);
        api.onCall(c.arrivesBefore, nullptr);

        EXPECT_EQ(RxTotal, 16);
        expectReadings(2);
        EXPECT_EQ(api.count(Call::PostMessageA) - postsBefore, c.notifications);
        EXPECT_EQ(api.count(Call::ReadFile) - readsBefore, c.notifications);
        EXPECT_TRUE(readDone());
        click(form->BitBtn1);
    }
}

TEST_F(CommWatch, EveryByteValuePassesAsData)
{
    openAndStart();
    std::vector<std::uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    form->Button5->setText(HexLogOnCaption);
    pty.write(bytes);
    ASSERT_TRUE(awaitRx(256));
    const QString log = form->Memo1->Text();
    for (int i : {0x00, 0x03, 0x0A, 0x0D, 0x11, 0x13, 0x1A, 0x7F, 0xFF})
        EXPECT_TRUE(log.contains(u"%1 "_s.arg(i, 2, 16, QLatin1Char('0')).toUpper())) << i;
}

TEST_F(CommWatch, CloseWhileStreamingEndsTheWatcherFirstAndOpensAgain)
{
    openAndStart();
    Sender sender(pty, Stream(200000));
    ASSERT_TRUE(awaitRx(4000));

    click(form->BitBtn1);
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    EXPECT_EQ(ComHandle.load(), nullptr);
    EXPECT_TRUE(presenter.shown.empty());
    const auto counts = watcherCallCounts();
    const std::int32_t atClose = RxTotal;
    QTest::qWait(100);
    EXPECT_EQ(watcherCallCounts(), counts) << "the watcher is gone";
    EXPECT_EQ(RxTotal, atClose) << "a notification after the close is ignored";

    openAndStart();
    ASSERT_TRUE(awaitRx(atClose + 4000)) << "the new watcher receives";
    sender.finish();
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(CommWatch, HangUpStopsReceptionWithoutSpinningAndCloseStillWorks)
{
    openAndStart();
    pty.write(Stream(10));
    ASSERT_TRUE(awaitRx(80));
    pty.hangUp();

    const int waitsBefore = api.count(Call::WaitCommEvent);
    QTest::qWait(500);
    // Failing waits are retried after a pause, not in a busy loop.
    EXPECT_LE(api.count(Call::WaitCommEvent) - waitsBefore, 50);
    EXPECT_TRUE(ShownTexts().isEmpty() || ShownTexts() == QStringList{u"ClearCommError !"_s}) << "at most one message";
    EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);

    click(form->BitBtn1);
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
}

TEST_F(CommWatch, WaitsThatKeepFailingShowNothingAndReceiveNothing)
{
    api.fail(Call::WaitCommEvent, ERROR_GEN_FAILURE, 0, -1);
    openAndStart();
    pty.write(DistanceFrame(100, 0));
    QTest::qWait(200);
    EXPECT_EQ(RxTotal, 0);
    EXPECT_TRUE(presenter.shown.empty());
    click(form->BitBtn1);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
}

TEST_F(CommWatch, WatcherWithoutItsEventReportsAndReceivesNothing)
{
    api.fail(Call::CreateEventA, ERROR_NOT_ENOUGH_MEMORY, 1);
    openAndStart();
    awaitBox(u"overlapped.Event Create Error !"_s);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].kind, BoxKind::Ownerless);
    EXPECT_EQ(presenter.shown[0].caption, u"Notice"_s);
    EXPECT_TRUE(form->PortOpen);
    EXPECT_TRUE(readDone());

    pty.write(DistanceFrame(100, 0));
    QTest::qWait(100);
    EXPECT_EQ(RxTotal, 0);
    EXPECT_EQ(queuedAtPort(), 8);
    click(form->BitBtn1);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
}

TEST_F(CommWatch, FailedPostEndsTheWatcherUntilTheNextOpen)
{
    api.fail(Call::PostMessageA, ERROR_NOT_ENOUGH_MEMORY);
    openAndStart();
    pty.write(DistanceFrame(100, 0));
    awaitBox(u"PostMessage Error !"_s);
    EXPECT_EQ(presenter.shown[0].kind, BoxKind::Ownerless);
    EXPECT_EQ(presenter.shown[0].caption, u"Notice"_s);
    EXPECT_FALSE(readDone()) << "left reset";
    pty.write(DistanceFrame(200, 0));
    QTest::qWait(100);
    EXPECT_EQ(RxTotal, 0);
    EXPECT_EQ(queuedAtPort(), 16);
    EXPECT_EQ(presenter.shown.size(), 1u);

    click(form->BitBtn1);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    openAndStart();
    pty.write(DistanceFrame(300, 0));
    ASSERT_TRUE(awaitRx(8));
    EXPECT_EQ(form->Label4->text(), u"300"_s);
}

TEST_F(CommWatch, FailedQueueCountDiscardsTheBytesAndReceptionGoesOn)
{
    api.fail(Call::ClearCommError, ERROR_GEN_FAILURE, WatcherQueueChecks);
    openAndStart();
    pty.write(DistanceFrame(100, 0));
    awaitBox(u"ClearCommError !"_s);
    EXPECT_EQ(presenter.shown[0].kind, BoxKind::Ownerless);
    EXPECT_EQ(presenter.shown[0].caption, u"Notice"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readDone(); }));
    EXPECT_EQ(queuedAtPort(), 0) << "purged";

    pty.write(DistanceFrame(200, 0));
    ASSERT_TRUE(awaitRx(8));
    EXPECT_EQ(RxTotal, 8);
    EXPECT_EQ(form->Label4->text(), u"200"_s);
    EXPECT_EQ(presenter.shown.size(), 1u);
}

// The watcher's own look at the queue failing, as on a device removed just
// after it sent: no notification and no message; a further character brings
// the bytes once the port answers again.
TEST_F(CommWatch, FailedQueueCheckOfTheWatcherPostsNothing)
{
    api.fail(Call::ClearCommError, ERROR_GEN_FAILURE, 0, -1);
    openAndStart();
    pty.write(DistanceFrame(100, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return queuedAtPort() == 8 && api.count(Call::ClearCommError) > 0; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(api.count(Call::PostMessageA), 0);
    EXPECT_EQ(RxTotal, 0);
    EXPECT_TRUE(readDone());

    api.fail(Call::ClearCommError, ERROR_GEN_FAILURE, 0, 0);
    pty.write(DistanceFrame(200, 0));
    ASSERT_TRUE(awaitRx(16));
    EXPECT_EQ(form->Label4->text(), u"200"_s);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(CommWatch, FailedReadTearsThePortDownUntilTheOperatorClosesIt)
{
    api.fail(Call::ReadFile, ERROR_GEN_FAILURE);
    openAndStart();
    pty.write(DistanceFrame(100, 0));
    awaitBox(u"ReadFile Error!"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ComHandle; }));
    EXPECT_EQ(ReadDoneEvent.load(), nullptr);
    EXPECT_FALSE(WatchActive);
    EXPECT_TRUE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);
    EXPECT_EQ(api.count(Call::PurgeComm), 0) << "torn down without the purge";
    EXPECT_EQ(api.count(Call::ClosePort), 1);

    QCoreApplication::postEvent(form.get(), new CommNotifyEvent(0, 0));
    QTest::qWait(20);
    EXPECT_EQ(presenter.shown.size(), 1u) << "a later notification is ignored";

    click(form->BitBtn1);
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    EXPECT_EQ(api.count(Call::ClosePort), 1) << "nothing closed twice";
    ASSERT_TRUE(QTest::qWaitFor([&] { return api.runningThreads() == 0; }));
    EXPECT_EQ(api.count(Call::CloseEvent), api.count(Call::CreateEventA));
}

TEST_F(CommWatch, ReadStillUnderWayIsAwaitedAndUsed)
{
    for (std::uint32_t code : {ERROR_IO_PENDING, ERROR_SUCCESS}) {
        SCOPED_TRACE(code);
        RxTotal = 0;
        api.fail(Call::ReadFile, code);
        openAndStart();
        pty.write(DistanceFrame(4321, 0));
        ASSERT_TRUE(awaitRx(8));
        EXPECT_EQ(form->Label4->text(), u"4321"_s);
        EXPECT_TRUE(presenter.shown.empty());
        click(form->BitBtn1);
    }
}

TEST_F(CommWatch, StepsAfterAMessageActOnlyOnTheirOwnPort)
{
    // The operator closes the port while the message is shown, and for the
    // read failure opens it again.
    struct Case {
        Call call;
        QString message;
        bool reopen;
    };
    const Case cases[] = {
        {Call::ClearCommError, u"ClearCommError !"_s, false},
        {Call::ClearCommError, u"ClearCommError !"_s, true},
        {Call::ReadFile, u"ReadFile Error!"_s, false},
        {Call::ReadFile, u"ReadFile Error!"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + (c.reopen ? " reopened" : " closed"));
        presenter.shown.clear();
        RxTotal = 0;
        api.fail(c.call, ERROR_GEN_FAILURE, c.call == Call::ClearCommError ? WatcherQueueChecks : 0);
        openAndStart();
        const int purges = api.count(Call::PurgeComm);
        const int portsClosed = api.count(Call::ClosePort);
        // Once: the box is still shown while this runs, so the action stays set.
        bool acted = false;
        presenter.whileShown = [&](const DialogRequest&) {
            if (std::exchange(acted, true)) return;
            click(form->BitBtn1);
            if (c.reopen) openAndStart();
        };
        pty.write(DistanceFrame(100, 0));
        awaitBox(c.message);
        QTest::qWait(20);
        EXPECT_EQ(api.count(Call::PurgeComm), purges + 1) << "only the close purged";
        EXPECT_EQ(api.count(Call::ClosePort), portsClosed + 1) << "only the close closed";
        EXPECT_EQ(form->PortOpen, c.reopen);
        EXPECT_EQ(ComHandle.load() != nullptr, c.reopen);
        if (c.reopen) {
            EXPECT_TRUE(readDone());
            // The teardown's own notification may have read the first frame.
            RxTotal = 0;
            pty.write(DistanceFrame(200, 0));
            ASSERT_TRUE(awaitRx(8)) << "the new port receives";
            EXPECT_EQ(form->Label4->text(), u"200"_s);
            click(form->BitBtn1);
        }
    }
}

// A driver that queues more than one batch (a pseudo-terminal queues about
// 4 KB, so the fault injector reports the larger queue): a read asks for
// 10241 bytes at most, and the bytes that are there reach the decoder.
TEST_F(CommWatch, ReadAsksForOneBatchAtMost)
{
    openAndStart();
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {10240, 10240}, {10241, 10241}, {10242, 10241}, {1u << 20, 10241}};
    std::int32_t total = 0;
    std::uint16_t distance = 100;
    for (const auto& [reported, asked] : cases) {
        SCOPED_TRACE(reported);
        api.reportQueued(reported);
        pty.write(DistanceFrame(distance, 0));
        total += 8;
        ASSERT_TRUE(awaitRx(total));
        EXPECT_EQ(form->Label4->text(), QString::number(distance));
        ASSERT_FALSE(api.readCounts().empty());
        EXPECT_EQ(api.readCounts().back(), asked);
        api.reportQueued(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return readDone(); }));
        distance += 10;
    }
    EXPECT_TRUE(presenter.shown.empty());
}

// The reader's last step leaves alone the event of a port opened while its
// message was shown: signalling it would let the new watcher post a second
// notification while its first is still outstanding.
TEST_F(CommWatch, ReaderLeavesTheEventOfAPortOpenedDuringItsMessageAlone)
{
    api.fail(Call::ClearCommError, ERROR_GEN_FAILURE, WatcherQueueChecks);
    openAndStart();
    int setsAfterReopen = -1;
    int setsAtNextNotification = -1;
    bool reopened = false;
    presenter.whileShown = [&](const DialogRequest&) {
        if (std::exchange(reopened, true)) return;
        click(form->BitBtn1);
        openAndStart();
        pty.write(DistanceFrame(200, 0));
        // The new watcher posts; its notification waits until the message is closed.
        for (int i = 0; i < 5000 && readDone(); ++i) std::this_thread::sleep_for(1ms);
        ASSERT_FALSE(readDone());
        setsAfterReopen = api.count(Call::SetEvent);
        api.onCall(Call::ClearCommError, [&] {
            if (setsAtNextNotification < 0) setsAtNextNotification = api.count(Call::SetEvent);
        });
    };
    pty.write(DistanceFrame(100, 0));
    awaitBox(u"ClearCommError !"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Label4->text() == u"200"_s; }, 5000));
    api.onCall(Call::ClearCommError, nullptr);
    ASSERT_GE(setsAfterReopen, 0);
    EXPECT_EQ(setsAtNextNotification, setsAfterReopen) << "the old notification signalled the new port's event";
    EXPECT_EQ(ShownTexts(), QStringList{u"ClearCommError !"_s});
}

TEST_F(CommWatch, NotificationWithoutAnOpenPortIsIgnored)
{
    QCoreApplication::postEvent(form.get(), new CommNotifyEvent(0, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(api.count(Call::ClearCommError), 0);
    EXPECT_EQ(api.count(Call::SetEvent), 0);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE(form->PortOpen);
}
