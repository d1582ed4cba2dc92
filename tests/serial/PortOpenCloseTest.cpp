/*
 * Exercises the window's port button against a pseudo-terminal through the LinkTest fixture, whose
 * api records and can fail each system call and whose presenter records every box. The successful
 * open is checked end to end: the speed reaches the terminal, DTR is raised and the watcher runs.
 * The close purges, releases the handles and stops the watcher. Other cases cover unparsable or
 * refused speeds, ports that will not open, single failing calls and a watcher that cannot start.
 * Clicks arriving during an open or a teardown, and captions that do not match the port's state,
 * are also tested.
 */
#include "tests/serial/LinkFixture.h"

#include "platform/comm/PosixSystemApi.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <asm/termbits.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <fstream>
#include <utility>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace std::chrono_literals;

namespace {

// Reads the slave side's line settings with TCGETS2, whose termios2 carries the output speed as a
// plain number, so non-standard rates can be compared directly.
std::uint32_t SlaveSpeed(const Pty& pty)
{
    termios2 line{};
    ioctl(pty.slave(), TCGETS2, &line);
    return line.c_ospeed;
}

// Whether nobody holds the port any more.
bool PortIsFree(const Pty& pty)
{
    const PortHandle port = PosixApi().CreateFileA((R"(\\.\)" + pty.slavePath()).c_str());
    if (port) PosixApi().CloseHandle(port);
    return port != nullptr;
}

} // namespace

using PortOpenClose = LinkTest;

TEST_F(PortOpenClose, OpenConfiguresThePortAndCloseShutsIt)
{
    openPty(u"115200"_s);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_TRUE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);
    EXPECT_EQ(captionColour(), QColor(Qt::red));
    EXPECT_NE(ComHandle.load(), nullptr);
    EXPECT_EQ(Sys().WaitForSingleObject(ReadDoneEvent, 0), WAIT_OBJECT_0) << "created signalled";
    EXPECT_TRUE(WatchActive);
    EXPECT_EQ(SlaveSpeed(pty), 115200u);
    EXPECT_EQ(api.count(Call::EscapeCommFunction), 1) << "DTR raised";
    EXPECT_FALSE(PortIsFree(pty));

    // The waveform caption and the running Timer1 are set up beforehand so the close can be seen
    // resetting the caption to WaveformOffCaption and stopping the timer.
    form->BitBtn2->setText(u"隐藏波形"_s);
    form->Timer1->start();
    click(form->BitBtn1);
    EXPECT_TRUE(presenter.shown.empty());
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    EXPECT_EQ(captionColour(), QColor(Qt::black));
    EXPECT_EQ(form->BitBtn2->text(), WaveformOffCaption);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(form->BitBtn1->isEnabled());
    EXPECT_EQ(ComHandle.load(), nullptr);
    EXPECT_EQ(ReadDoneEvent.load(), nullptr);
    EXPECT_FALSE(WatchActive);
    EXPECT_EQ(api.count(Call::PurgeComm), 1);
    EXPECT_TRUE(PortIsFree(pty));

    // The watcher was out of its loop before the close returned.
    const auto counts = watcherCallCounts();
    // 100 ms gives a watcher that was still looping time to make further calls, which would change
    // the counts.
    QTest::qWait(100);
    EXPECT_EQ(watcherCallCounts(), counts);
}

TEST_F(PortOpenClose, OpensAgainAfterAClose)
{
    // Each round opens once and closes once, so after three rounds CreateThread and ClosePort have
    // each been called exactly 3 times.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        openPty();
        ASSERT_TRUE(form->PortOpen);
        EXPECT_EQ(Sys().WaitForSingleObject(ReadDoneEvent, 0), WAIT_OBJECT_0);
        click(form->BitBtn1);
        ASSERT_FALSE(form->PortOpen);
    }
    EXPECT_EQ(api.count(Call::CreateThread), 3);
    EXPECT_EQ(api.count(Call::ClosePort), 3);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortOpenClose, SpeedTextThatIsNoNumberCreatesNothing)
{
    // Covers an empty text, letters, a trailing space and an inner space. The message quotes the
    // text exactly, e.g. "fast" gives "'fast' is not a valid integer value.". Parsing fails before
    // anything is created, which is why no event or file is made.
    for (const QString& speed : {u""_s, u"fast"_s, u"9600 "_s, u"96 00"_s}) {
        SCOPED_TRACE(speed.toStdString());
        presenter.shown.clear();
        openPty(speed);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].kind, BoxKind::Exception);
        EXPECT_EQ(presenter.shown[0].text, u"'"_s + speed + u"' is not a valid integer value."_s);
        EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
        EXPECT_FALSE(form->PortOpen);
    }
    EXPECT_EQ(api.count(Call::CreateEventA), 0);
    EXPECT_EQ(api.count(Call::CreateFileA), 0);

    presenter.shown.clear();
    openPty();
    EXPECT_TRUE(form->PortOpen) << "a valid speed opens afterwards";
}

TEST_F(PortOpenClose, PortThatDoesNotOpenIsReportedAndLeavesNothingOpen)
{
    // The directory name includes the process id, so concurrent runs do not share the regular
    // file.
    const auto dir = std::filesystem::temp_directory_path() / ("link-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto regular = dir / "file";
    std::ofstream(regular) << "not a port";
    // While holder exists, the slave path is the last name expected to fail below.
    PortHolder holder(pty.slavePath());

    // The names are: an empty name, a missing absolute path, a relative name, a device that is not
    // a terminal, a regular file and the held terminal. Each is expected to give exactly one
    // ownerless Notice box.
    const QString names[] = {u""_s, u"/dev/no-such-port"_s, u"no-such-port"_s, u"/dev/null"_s,
                             QString::fromStdString(regular.string()), QString::fromStdString(pty.slavePath())};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        presenter.shown.clear();
        bool closedBeforeTheBox = false;
        // Runs while the box is shown, so it records whether the handle and the event were already
        // released when the failure was reported.
        presenter.whileShown = [&](const DialogRequest&) {
            closedBeforeTheBox = !ComHandle && !ReadDoneEvent;
        };
        openPort(name);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].kind, BoxKind::Ownerless);
        EXPECT_EQ(presenter.shown[0].caption, u"Notice"_s);
        EXPECT_EQ(presenter.shown[0].text, u"串口打开失败!"_s);
        EXPECT_TRUE(closedBeforeTheBox);
        EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
        EXPECT_FALSE(form->PortOpen);
    }
    // Whatever the failure, each event the open created has been closed again.
    EXPECT_EQ(api.count(Call::CreateEventA), api.count(Call::CloseEvent));
    // 10 is the length of "not a port", so the failed open neither truncated the file nor wrote to
    // it.
    EXPECT_EQ(std::filesystem::file_size(regular), 10u);
    std::filesystem::remove_all(dir);
}

TEST_F(PortOpenClose, SpeedThePortRefusesClosesItWithoutAMessage)
{
    // Both texts parse as integers but the port refuses them. The open is then undone silently and
    // no watcher thread is ever created.
    for (const QString& speed : {u"0"_s, u"-9600"_s}) {
        SCOPED_TRACE(speed.toStdString());
        openPty(speed);
        EXPECT_TRUE(presenter.shown.empty());
        EXPECT_FALSE(form->PortOpen);
        EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
        EXPECT_EQ(ComHandle.load(), nullptr);
        EXPECT_EQ(ReadDoneEvent.load(), nullptr);
        EXPECT_TRUE(PortIsFree(pty));
    }
    EXPECT_EQ(api.count(Call::CreateThread), 0);
}

TEST_F(PortOpenClose, OddSpeedIsApplied)
{
    // 250000 is not a standard rate; it still reaches the terminal exactly.
    openPty(u"250000"_s);
    ASSERT_TRUE(form->PortOpen);
    EXPECT_EQ(SlaveSpeed(pty), 250000u);
}

TEST_F(PortOpenClose, FailedCallsOfTheOpen)
{
    // Describes one case: the call to fail, the skip value passed to api.fail with it, the
    // expected box text (empty when none) and whether the port ends up open.
    struct Case {
        Call call;
        int skip;
        QString message; // empty: none
        bool opens;
    };
    // Failures of SetCommTimeouts, SetupComm, GetCommState and EscapeCommFunction still leave the
    // port open. A SetCommState failure closes it silently; CreateEventA and SetCommMask failures
    // close it and report.
    const Case cases[] = {
        {Call::CreateEventA, 0, u"CreateEvent Error!"_s, false},
        {Call::SetCommTimeouts, 0, {}, true},
        {Call::SetupComm, 0, {}, true},
        {Call::GetCommState, 0, {}, true},
        {Call::SetCommState, 0, {}, false},
        {Call::SetCommMask, 0, u"SetCommMask Error !"_s, false},
        {Call::EscapeCommFunction, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        presenter.shown.clear();
        api.fail(c.call, ERROR_GEN_FAILURE, c.skip);
        bool stateBeforeTheBox = false;
        presenter.whileShown = [&](const DialogRequest&) {
            // The box is shown only after the teardown, when handle, event and PortOpen are all
            // cleared.
            stateBeforeTheBox = !ComHandle && !ReadDoneEvent && !form->PortOpen;
        };
        openPty();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(presenter.shown.empty());
        } else {
            ASSERT_EQ(presenter.shown.size(), 1u);
            EXPECT_EQ(presenter.shown[0].kind, BoxKind::Ownerless);
            EXPECT_EQ(presenter.shown[0].caption, u"Notice"_s);
            EXPECT_EQ(presenter.shown[0].text, c.message);
            EXPECT_TRUE(stateBeforeTheBox);
        }
        EXPECT_EQ(form->PortOpen, c.opens);
        EXPECT_EQ(form->BitBtn1->text(), c.opens ? PortOpenCaption : PortClosedCaption);
        EXPECT_EQ(ComHandle.load() != nullptr, c.opens);
        EXPECT_EQ(ReadDoneEvent.load() != nullptr, c.opens);
        // Cases that opened the port are closed through the button, so each case starts with a
        // free port.
        if (c.opens) click(form->BitBtn1);
        EXPECT_TRUE(PortIsFree(pty));
    }
}

// Without a watcher the port stays open, but nothing is ever read from it.
TEST_F(PortOpenClose, WatcherThatCannotStartLeavesThePortOpenWithoutReception)
{
    api.fail(Call::CreateThread, ERROR_NOT_ENOUGH_MEMORY);
    openPty();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].kind, BoxKind::Owned);
    EXPECT_EQ(presenter.shown[0].text, u"No CreateThread!"_s);
    EXPECT_EQ(presenter.shown[0].caption, u"Error"_s) << "no caption of its own";
    EXPECT_TRUE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);
    EXPECT_EQ(captionColour(), QColor(Qt::red));
    EXPECT_EQ(api.count(Call::EscapeCommFunction), 1);

    pty.write(DistanceFrame(1234, 0x05));
    QTest::qWait(100);
    EXPECT_EQ(RxTotal, 0);
    // Nobody reads, so RxTotal stays 0 and all 8 bytes of the frame stay queued at the port.
    EXPECT_EQ(queuedAtPort(), 8);

    click(form->BitBtn1);
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
}

// The box is owned by the main window even when another window is active
// (an ownerless box of the link, say), so while it is shown the main window
// takes none of the operator's clicks: neither a second open nor anything
// else begins. Real boxes and clicks through the window system.
TEST_F(PortOpenClose, NoCreateThreadBoxHoldsBackClicksOnTheMainWindow)
{
    // Another window is made active first, so the box has to take the main window as its owner
    // rather than whichever window is active.
    QWidget other;
    other.setWindowTitle(u"Notice"_s);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    api.fail(Call::CreateThread, ERROR_NOT_ENOUGH_MEMORY);
    // With no presenter, real message boxes are shown; the guard restores the recording presenter
    // on every exit path.
    SetDialogPresenter(nullptr);
    const auto restore = qScopeGuard([&] { SetDialogPresenter(&presenter); });
    bool answered = false;
    QWidget* owner = nullptr;
    int opensMeanwhile = -1;
    QString autoSendMeanwhile;
    QStringList otherBoxes;
    QTimer poll;
    // Every 10 ms the visible message boxes are inspected. Any box with other text comes from an
    // open a click let through, so it is recorded and dismissed. The No CreateThread box is
    // handled only once, via the exchange on answered.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible()) continue;
            if (box->text() != u"No CreateThread!"_s) {
                // A box of an open that a click let through.
                otherBoxes << box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            if (std::exchange(answered, true)) continue;
            owner = box->parentWidget();
            // Outside this handler, so that it can close a box the clicks bring.
            QTimer::singleShot(0, box, [&, box] {
                // A zero difference in CreateEventA calls across the two operator clicks means no
                // open began. An unchanged Button4 caption means auto-send was not switched on.
                const int opens = api.count(Call::CreateEventA);
                ClickAsTheOperator(form->BitBtn1);
                ClickAsTheOperator(form->Button4);
                opensMeanwhile = api.count(Call::CreateEventA) - opens;
                autoSendMeanwhile = form->Button4->text();
                box->button(QMessageBox::Ok)->click();
            });
            return;
        }
    });
    poll.start(10);
    // Returns only after the deferred handler has pressed Ok on the modal box.
    openPty();
    poll.stop();

    ASSERT_TRUE(answered);
    EXPECT_EQ(owner, form.get());
    EXPECT_EQ(opensMeanwhile, 0);
    EXPECT_EQ(autoSendMeanwhile, AutoSendOffCaption);
    EXPECT_TRUE(otherBoxes.isEmpty()) << otherBoxes.join(u", "_s).toStdString();
    EXPECT_TRUE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);

    // Once it is closed, the main window takes clicks again.
    ClickAsTheOperator(form->BitBtn1);
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
}

// Whatever reaches the port button while an open runs (here a click during
// its box) starts no second open.
TEST_F(PortOpenClose, PortButtonDoesNothingWhileAnOpenRuns)
{
    api.fail(Call::CreateThread, ERROR_NOT_ENOUGH_MEMORY);
    bool clicked = false;
    presenter.whileShown = [&](const DialogRequest&) {
        // The exchange limits this to the first box shown. That click must start no second open,
        // which is why CreateEventA and CreateFileA are each called only once.
        if (!std::exchange(clicked, true)) click(form->BitBtn1);
    };
    openPty();
    ASSERT_EQ(ShownTexts(), QStringList{u"No CreateThread!"_s});
    EXPECT_EQ(api.count(Call::CreateEventA), 1);
    EXPECT_EQ(api.count(Call::CreateFileA), 1);
    EXPECT_TRUE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);
}

TEST_F(PortOpenClose, PortButtonDoesNothingWhileATeardownRuns)
{
    // The watcher is held where it waits for the reader, so the close has to
    // wait for it.
    std::atomic<bool> watcherHeld = false;
    // The shared future lets the WaitForEvent hook wait until the test releases it.
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    api.onCall(Call::WaitForEvent, [&] {
        watcherHeld = true;
        // Bounded: a test that fails before its release must not hang the watcher.
        released.wait_for(10s);
    });
    openPty();
    ASSERT_TRUE(form->PortOpen);
    // A received byte brings the watcher to WaitForEvent, where the hook holds it.
    pty.write("x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcherHeld.load(); }));

    const int opensBefore = api.count(Call::CreateFileA);
    int clicksDuringTeardown = 0;
    // The operator clicks at the teardown's first call on the port, and again
    // from inside its wait for the watcher, which then goes on.
    api.onCall(Call::SetCommMask, [&] {
        // The hook removes itself first, so it fires only on the teardown's first SetCommMask
        // call.
        api.onCall(Call::SetCommMask, nullptr);
        click(form->BitBtn1);
        ++clicksDuringTeardown;
        // The release is set only after this second click, so the teardown cannot finish its wait
        // for the watcher until both clicks have arrived.
        QTimer::singleShot(0, form.get(), [&] {
            click(form->BitBtn1);
            ++clicksDuringTeardown;
            release.set_value();
        });
    });
    click(form->BitBtn1);
    EXPECT_EQ(clicksDuringTeardown, 2);
    EXPECT_EQ(api.count(Call::CreateFileA), opensBefore) << "no open began";
    EXPECT_EQ(api.count(Call::ClosePort), 1);
    EXPECT_FALSE(form->PortOpen);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortOpenClose, CloseWithThePortClosedChangesNothingButTheCaption)
{
    form->BitBtn2->setText(u"隐藏波形"_s);
    // With the port closed, Button1 leaves the waveform caption as it is and signals no event.
    form->Button1->click();
    EXPECT_EQ(form->BitBtn2->text(), u"隐藏波形"_s);
    EXPECT_EQ(api.count(Call::SetEvent), 0);

    // The caption alone claims the port is open. The click resets the caption and its colour but
    // calls nothing on a port.
    form->BitBtn1->setText(PortOpenCaption);
    click(form->BitBtn1);
    EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
    EXPECT_EQ(captionColour(), QColor(Qt::black));
    EXPECT_EQ(form->BitBtn2->text(), u"隐藏波形"_s);
    EXPECT_EQ(api.count(Call::CreateFileA), 0);
}

TEST_F(PortOpenClose, OtherCaptionMakesThePortButtonDoNothing)
{
    // The port button acts by its caption; with any other caption the open does nothing and the
    // caption stays as it is.
    form->BitBtn1->setText(u"打开"_s);
    openPty();
    EXPECT_EQ(api.count(Call::CreateEventA), 0);
    EXPECT_EQ(form->BitBtn1->text(), u"打开"_s);
}
