/*
 * Tests the platform layer's title and message-box helpers. The application title is derived from
 * the program path, and exception text gets a closing full stop. Every box kind reaches the
 * recording presenter, which keeps each box's kind, caption and text in its shown list. The
 * presenter is one shared instance, so each dialog test clears its list first.
 */
#include "platform/AppTitle.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "tests/support/RecordingPresenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <thread>

using platform::BoxKind;

// The directory is dropped, the name is cut at its first dot, and the letters after the first are
// lowered. So RangeMon.v2.bin gives Rangemon, and a name that starts with a dot gives an empty
// title.
TEST(AppTitle, FileNameCutAtFirstDotWithLaterLettersLowered)
{
    EXPECT_EQ(platform::TitleFromProgramPath("/usr/bin/rangemon"), "rangemon");
    EXPECT_EQ(platform::TitleFromProgramPath("/opt/x.y/RangeMon.v2.bin"), "Rangemon");
    EXPECT_EQ(platform::TitleFromProgramPath("ABC"), "Abc");
    EXPECT_EQ(platform::TitleFromProgramPath("/tmp/.hidden"), "");
}

// A full stop is added only when the last character's code is above '.': a digit or non-ASCII text
// gets one, while '!' and '.' end the text as they are, and empty text stays empty.
TEST(ExceptionBox, AddsAFullStopOnlyAfterCharactersAboveIt)
{
    EXPECT_EQ(platform::ExceptionBoxText("'x' is not a valid integer value"), "'x' is not a valid integer value.");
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
    while (!returned) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    watcher.join();
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "PostMessage Error !");
}
