#pragma once

#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "serial/SerialLink.h"
#include "serial/Watcher.h"
#include "tests/support/FaultInjectingApi.h"
#include "tests/support/Pty.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/SensorFrames.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <memory>

using Call = FaultInjectingApi::Call;

// The main window and a pseudo-terminal that plays the sensor. Every system
// call goes through the fault injector, which fails nothing until told to.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDialogs();
        RxTotal = 0;
        ASSERT_NO_FATAL_FAILURE(ShowNewWindow(form));
    }

    void TearDown() override
    {
        presenter.whileShown = nullptr;
        api.onCall(Call::SetCommMask, nullptr);
        if (form->BitBtn1->text() == PortOpenCaption) click(form->BitBtn1);
        // A watcher may still show its last message.
        EXPECT_TRUE(QTest::qWaitFor([&] { return api.runningThreads() == 0; }, 10000));
        EXPECT_EQ(ComHandle.load(), nullptr);
        EXPECT_EQ(ReadDoneEvent.load(), nullptr);
        // As on the program's way out: the watchers' ends are collected before
        // the window goes.
        const Watchdog limit("ShutDownSerialLink");
        ShutDownSerialLink();
        form.reset();
        presenter.shown.clear();
    }

    // A click on the port button may run a teardown, which waits for the
    // watcher without a bound of its own.
    void click(QAbstractButton* button)
    {
        const Watchdog limit("a click on " + button->objectName().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks the port button with the port box and the speed box set.
    void openPort(const QString& name, const QString& speed = QStringLiteral("9600"))
    {
        form->ComboBox1->setEditText(name);
        form->ComboBox2->setEditText(speed);
        click(form->BitBtn1);
    }
    void openPty(const QString& speed = QStringLiteral("9600"))
    {
        openPort(QString::fromStdString(pty.slavePath()), speed);
    }

    // Bytes that wait in the port's input queue, unread.
    int queuedAtPort() const
    {
        int queued = -1;
        ioctl(pty.slave(), FIONREAD, &queued);
        return queued;
    }

    QColor captionColour() const { return form->BitBtn1->palette().color(QPalette::ButtonText); }

    // Every call count, so that a test can see that nothing more happens.
    std::vector<int> watcherCallCounts() const
    {
        return {api.count(Call::WaitCommEvent), api.count(Call::GetOverlappedResult), api.count(Call::ResetEvent),
                api.count(Call::PostMessageA)};
    }

    FaultInjectingApi api;
    RecordingPresenter& presenter = RecordingPresenter::instance();
    Pty pty;
    std::unique_ptr<TForm1> form;
};
