/*
 * Tests the dialog services: the program title derived from the program path, the full stop added
 * to exception texts, and message boxes. Most tests read what RecordingPresenter recorded (each
 * box's kind, caption and text) after clearing its list. A box asked for from a worker thread is
 * shown on the UI thread, and the worker waits until it is done. The QtDialogs test passes null to
 * SetDialogPresenter to get real boxes, clicks OK on each from a polling timer, and then puts the
 * recorder back.
 */
#include "platform/services/AppTitle.h"
#include "platform/services/Dialogs.h"
#include "platform/services/Exceptions.h"
#include "tests/support/RecordingPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

using platform::BoxKind;

TEST(AppTitle, FileNameCutAtFirstDotWithLaterLettersLowered)
{
    EXPECT_EQ(platform::TitleFromProgramPath("/usr/bin/rangemon"), "rangemon");
    // The cut is at the first dot of the file name, not of the directory "x.y". "RangeMon.v2.bin"
    // keeps "RangeMon", and the letters after the first are lowered to give "Rangemon".
    EXPECT_EQ(platform::TitleFromProgramPath("/opt/x.y/RangeMon.v2.bin"), "Rangemon");
    EXPECT_EQ(platform::TitleFromProgramPath("ABC"), "Abc");
    // A file name that starts with a dot is cut before any character, giving an empty title.
    EXPECT_EQ(platform::TitleFromProgramPath("/tmp/.hidden"), "");
}

TEST(ExceptionBox, AddsAFullStopOnlyAfterCharactersAboveIt)
{
    EXPECT_EQ(platform::ExceptionBoxText("'x' is not a valid integer value"), "'x' is not a valid integer value.");
    // '!' comes below '.' in character order and '.' is not above itself, so these texts stay as
    // they are. '2', letters and the Chinese characters all come above it and get a stop.
    EXPECT_EQ(platform::ExceptionBoxText("Failed!"), "Failed!");
    EXPECT_EQ(platform::ExceptionBoxText("done."), "done.");
    EXPECT_EQ(platform::ExceptionBoxText("version 2"), "version 2.");
    EXPECT_EQ(platform::ExceptionBoxText(QString::fromUtf8("出错")), QString::fromUtf8("出错."));
    EXPECT_EQ(platform::ExceptionBoxText(""), "");
}

TEST(Dialogs, EveryKindGoesThroughThePresenter)
{
    auto& presenter = RecordingPresenter::instance();
    presenter.shown.clear();
    platform::ShowMessage(QString::fromUtf8("未打开串口"));
    // With a null owner this is recorded as Ownerless under the caption given. ShowMessage instead
    // gets the application title as its caption.
    platform::MessageBoxA(nullptr, "ClearCommError !", "Notice");
    platform::ShowException(platform::EConvertError("'a' is not a valid integer value"));
    ASSERT_EQ(presenter.shown.size(), 3u);
    EXPECT_EQ(presenter.shown[0].kind, BoxKind::Plain);
    EXPECT_EQ(presenter.shown[0].caption, platform::ApplicationTitle());
    EXPECT_EQ(presenter.shown[1].kind, BoxKind::Ownerless);
    EXPECT_EQ(presenter.shown[1].caption, "Notice");
    EXPECT_EQ(presenter.shown[2].kind, BoxKind::Exception);
    EXPECT_EQ(presenter.shown[2].text, "'a' is not a valid integer value.");
}

TEST(Dialogs, BoxFromAnotherThreadIsShownOnTheUiThreadAndWaitedFor)
{
    auto& presenter = RecordingPresenter::instance();
    presenter.shown.clear();
    std::atomic<bool> returned = false;
    std::thread watcher([&] {
        platform::MessageBoxA(nullptr, "PostMessage Error !", "Notice");
        returned = true;
    });
    // Handles this thread's events for up to 10 s; the watcher's box is shown on this thread, so
    // its call can only return while events are being handled here.
    const bool shown = QTest::qWaitFor([&] { return returned.load(); }, 10000);
    // Releases the thread if it was not, so that the test fails instead of hanging.
    if (!shown) platform::AbandonPendingBoxes();
    watcher.join();
    ASSERT_TRUE(shown);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "PostMessage Error !");
}

namespace {

// The message box that the Qt presenter has on screen, if any.
QMessageBox* ShownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
    return nullptr;
}

// Shows one box through the Qt presenter and reports, while it is up, whether
// it blocked the rest of the program; then dismisses it with OK.
bool BlocksOtherWindows(const std::function<void()>& show)
{
    // Null selects the Qt presenter, so show() puts a real QMessageBox on screen.
    platform::SetDialogPresenter(nullptr);
    bool blocked = false;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox* box = ShownBox();
        // The timer keeps firing every 10 ms until show() returns; seen limits the check and the
        // click to the first box found.
        if (!box || seen) return;
        seen = true;
        // The box counts as blocking when it is modal itself or when any modal widget is active.
        blocked = box->isModal() || QApplication::activeModalWidget() != nullptr;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    // Returns only after the timer's click has dismissed the box, so the timer is driven by the
    // event loop that runs while the box is up.
    show();
    platform::SetDialogPresenter(&RecordingPresenter::instance());
    EXPECT_TRUE(seen);
    return blocked;
}

} // namespace

TEST(QtDialogs, OnlyTheOwnerlessBoxLeavesTheProgramUsable)
{
    // Only MessageBoxA's ownerless box leaves other windows usable; the plain box and the
    // exception box block them.
    EXPECT_FALSE(BlocksOtherWindows([] { platform::MessageBoxA(nullptr, "ClearCommError !", "Notice"); }));
    EXPECT_TRUE(BlocksOtherWindows([] { platform::ShowMessage(QString::fromUtf8("未打开串口")); }));
    EXPECT_TRUE(BlocksOtherWindows([] { platform::ShowException(std::runtime_error("x")); }));
}
