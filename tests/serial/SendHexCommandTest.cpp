#include "core/CommandPresets.h"
#include "core/HexCommandText.h"
#include "monitor/Captions.h"
#include "monitor/TForm1.h"
#include "serial/HexCommandWriter.h"
#include "serial/SerialLink.h"
#include "serial/Watcher.h"
#include "tests/support/FaultInjectingApi.h"
#include "tests/support/Pty.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/Watchdog.h"
#include "tests/support/WindowFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Call = FaultInjectingApi::Call;

namespace {

std::vector<std::uint8_t> Bytes(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The window with the port opened on a pseudo-terminal; the test is the sensor.
class PortSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDialogs();
        ASSERT_NO_FATAL_FAILURE(ShowNewWindow(form));
        TxTotal = 0;
        form->Label9->setText(u"0"_s);
        openPort(u"9600"_s);
    }

    void TearDown() override
    {
        presenter.whileShown = nullptr;
        if (form->BitBtn1->text() == PortOpenCaption) click(form->BitBtn1);
        // No watcher may call into the api once it is gone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return api.runningThreads() == 0; }, 10000));
        // Closes the handles of watchers that ended after their teardown.
        const Watchdog limit("ShutDownSerialLink");
        ShutDownSerialLink();
        presenter.shown.clear();
    }

    void openPort(const QString& speed)
    {
        form->ComboBox1->setEditText(QString::fromStdString(pty.slavePath()));
        form->ComboBox2->setEditText(speed);
        click(form->BitBtn1);
        ASSERT_TRUE(form->PortOpen);
        ASSERT_TRUE(presenter.shown.empty());
    }

    // A failed send and a close tear the port down, which waits for the
    // watcher without a bound of its own.
    void click(QAbstractButton* button)
    {
        const Watchdog limit("a click on " + button->objectName().toStdString());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::vector<std::uint8_t> sendAndReceive(const QString& text, std::size_t expected)
    {
        form->ComboBox3->setEditText(text);
        click(form->Button2);
        return pty.read(expected, 2s);
    }

    // Nothing more arrives on the sensor's side.
    void expectSilence() { EXPECT_TRUE(pty.read(1, 100ms).empty()); }

    RecordingPresenter& presenter = RecordingPresenter::instance();
    Pty pty;
    // Forwards every call, so tests can count calls and fail chosen ones.
    FaultInjectingApi api;
    std::unique_ptr<TForm1> form;
};

TEST_F(PortSend, EachPresetArrivesAsExactlyItsBytes)
{
    std::int32_t total = 0;
    for (int i = 0; i < form->ComboBox3->count(); ++i) {
        SCOPED_TRACE(i);
        form->ComboBox3->setCurrentIndex(i);
        const QByteArray expected = HexCommandBytes(form->ComboBox3->currentText());
        ASSERT_EQ(expected.size(), i < 12 ? 3 : 4);
        click(form->Button2);
        EXPECT_EQ(pty.read(expected.size(), 1s), Bytes(expected));
        total += static_cast<std::int32_t>(expected.size());
        EXPECT_EQ(TxTotal, total);
        EXPECT_EQ(form->Label9->text(), QString::number(total));
    }
    EXPECT_EQ(total, 12 * 3 + 2 * 4);
    expectSilence();
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortSend, TypedTextIsSentAsItStands)
{
    // A preset chosen, then edited: the edit goes out, with its wrong check byte.
    form->ComboBox3->setFocus();
    for (int i = 0; i < 3; ++i) QTest::keyClick(form->ComboBox3, Qt::Key_Down);
    QTest::keyClick(form->ComboBox3->lineEdit(), Qt::Key_End);
    QTest::keyClicks(form->ComboBox3->lineEdit(), u"7"_s);
    click(form->Button2);
    EXPECT_EQ(pty.read(4, 1s), (std::vector<std::uint8_t>{0xA5, 0x51, 0xF6, 0x07}));
    EXPECT_EQ(form->StatusBar1->Panel().Text, u"注释：设置成短距离测量模式 "_s);

    EXPECT_EQ(sendAndReceive(u"a5,45-00\t"_s, 3), (std::vector<std::uint8_t>{0xA5, 0x45, 0x00}));
    EXPECT_EQ(TxTotal, 7);
    expectSilence();
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortSend, TextWithoutDigitsWritesNothing)
{
    TxTotal = 5;
    for (const QString& text : {u"   "_s, u"测试，;"_s}) {
        form->Label9->setText(u"stale"_s);
        form->ComboBox3->setEditText(text);
        click(form->Button2);
        EXPECT_EQ(form->Label9->text(), u"5"_s) << "the count is shown again";
    }
    EXPECT_EQ(TxTotal, 5);
    EXPECT_EQ(api.count(Call::WriteFile), 0);
    expectSilence();
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortSend, LongTextsAreSentWholeInPiecesOfTheCommandArea)
{
    const std::vector<std::uint8_t> largest = sendAndReceive(u"3C"_s.repeated(5121), 5121);
    EXPECT_EQ(largest, std::vector<std::uint8_t>(5121, 0x3C));
    EXPECT_EQ(api.count(Call::WriteFile), 1);
    EXPECT_EQ(TxTotal, 5121);

    const std::vector<std::uint8_t> longer = sendAndReceive(u"5A "_s.repeated(6000), 6000);
    EXPECT_EQ(longer, std::vector<std::uint8_t>(6000, 0x5A));
    EXPECT_EQ(api.count(Call::WriteFile), 3);
    EXPECT_EQ(TxTotal, 5121 + 6000);
    EXPECT_EQ(form->Label9->text(), u"11121"_s);
    expectSilence();
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortSend, AutoSendRepeatsTheCurrentTextUntilSwitchedOff)
{
    form->ComboBox3->setCurrentIndex(1);
    form->ComboBox4->setEditText(u"100"_s);
    click(form->Button4);
    const std::vector<std::uint8_t> query{0xA5, 0x15, 0xBA};
    for (int tick = 0; tick < 3; ++tick) {
        std::vector<std::uint8_t> got;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(got = pty.read(3, 10ms)).empty(); }, 2000)) << tick;
        const auto rest = pty.read(3 - got.size(), 500ms);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, query) << tick;
    }

    // A preset chosen meanwhile is what the next tick sends.
    form->ComboBox3->setCurrentIndex(9);
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto got = pty.read(64, 10ms);
            stream.insert(stream.end(), got.begin(), got.end());
            return stream.size() >= 3 && stream[stream.size() - 3] == 0xA5 && stream[stream.size() - 2] == 0x64;
        },
        2000));
    EXPECT_EQ(std::vector<std::uint8_t>(stream.end() - 3, stream.end()), (std::vector<std::uint8_t>{0xA5, 0x64, 0x09}));
    EXPECT_EQ(TxTotal % 3, 0);
    EXPECT_GE(TxTotal, 12);

    click(form->Button4);
    EXPECT_EQ(form->Button4->text(), AutoSendOffCaption);
    const std::int32_t stopped = TxTotal;
    QTest::qWait(300);
    EXPECT_EQ(TxTotal, stopped);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(PortSend, ClosingThePortStopsAutoSendUnderTheOnCaption)
{
    form->ComboBox4->setEditText(u"20"_s);
    click(form->Button4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TxTotal >= 6; }, 2000));
    click(form->BitBtn1);
    ASSERT_FALSE(form->PortOpen);
    const std::int32_t closed = TxTotal;
    QTest::qWait(100);
    EXPECT_EQ(TxTotal, closed);
    EXPECT_TRUE(presenter.shown.empty()) << "no tick came after the close";
    EXPECT_EQ(form->Button4->text(), AutoSendOnCaption);

    click(form->Button4);
    EXPECT_EQ(form->Button4->text(), AutoSendOffCaption);
    EXPECT_FALSE(form->Timer1->isActive());
    click(form->Button4);
    EXPECT_TRUE(form->Timer1->isActive());
    click(form->Button4);
}

// A write that fails, in each way it can: reported once the count is shown,
// then the port torn down; later sends fail the same way with nothing to close.
TEST_F(PortSend, AFailedWriteIsReportedAndTearsThePortDown)
{
    struct Case {
        const char* what;
        std::function<void(FaultInjectingApi&)> inject;
        int writes;
        int cancels;
        int eventsRefused;
    };
    const Case cases[] = {
        {"failure at the start", [](FaultInjectingApi& api) { api.fail(Call::WriteFile, platform::ERROR_GEN_FAILURE); },
         1, 0, 0},
        {"failure while waiting",
         [](FaultInjectingApi& api) {
             api.fail(Call::WriteFile, platform::ERROR_IO_PENDING);
             api.fail(Call::GetOverlappedResult, platform::ERROR_GEN_FAILURE);
         },
         1, 0, 0},
        {"time-out",
         [](FaultInjectingApi& api) {
             api.fail(Call::WriteFile, platform::ERROR_IO_PENDING);
             api.fail(Call::GetOverlappedResult, platform::WAIT_TIMEOUT);
         },
         1, 1, 0},
        {"no event for the write",
         [](FaultInjectingApi& api) { api.fail(Call::CreateEventA, platform::ERROR_NOT_ENOUGH_MEMORY); }, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (form->PortOpen) click(form->BitBtn1);
        // Counts from zero for each case; installed in place of the fixture's.
        FaultInjectingApi faults;
        presenter.shown.clear();
        ASSERT_NO_FATAL_FAILURE(openPort(u"9600"_s));
        // The watcher's calls go through the same api: inject only once it
        // has made its event and waits for received characters.
        ASSERT_TRUE(QTest::qWaitFor([&] { return faults.count(Call::GetOverlappedResult) == 1; }, 2000));
        TxTotal = 10;
        c.inject(faults);

        bool portLiveWhileShown = false;
        QString countWhileShown;
        presenter.whileShown = [&](const platform::DialogRequest&) {
            portLiveWhileShown = ComHandle != nullptr;
            countWhileShown = form->Label9->text();
        };
        form->ComboBox3->setEditText(u"A5 45 EA"_s);
        click(form->Button2);

        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].kind, platform::BoxKind::Plain);
        EXPECT_EQ(presenter.shown[0].text, u"发送数据出错"_s);
        EXPECT_EQ(countWhileShown, u"13"_s);
        EXPECT_TRUE(portLiveWhileShown) << "the teardown comes after the message";
        EXPECT_EQ(TxTotal, 13);
        EXPECT_EQ(faults.count(Call::ClearCommError), 1);
        EXPECT_EQ(faults.count(Call::CancelIo), c.cancels);
        EXPECT_EQ(faults.count(Call::WriteFile), c.writes);
        // Every event made since the open is closed: the link's own and the
        // write's (the watcher closes its own on its way out).
        const int eventsMade = faults.count(Call::CreateEventA) - c.eventsRefused;
        EXPECT_TRUE(QTest::qWaitFor([&] { return faults.count(Call::CloseEvent) >= eventsMade; }, 2000));
        EXPECT_EQ(faults.count(Call::CloseEvent), eventsMade);
        EXPECT_EQ(faults.count(Call::ClosePort), 1);
        EXPECT_EQ(ComHandle.load(), nullptr);

        // Torn down: the window's state stays, and a later send fails with nothing left to close.
        EXPECT_TRUE(form->PortOpen);
        EXPECT_EQ(form->BitBtn1->text(), PortOpenCaption);
        presenter.whileShown = nullptr;
        click(form->Button2);
        ASSERT_EQ(presenter.shown.size(), 2u);
        EXPECT_EQ(presenter.shown[1].text, u"发送数据出错"_s);
        EXPECT_EQ(TxTotal, 16);
        EXPECT_EQ(form->Label9->text(), u"16"_s);
        EXPECT_EQ(faults.count(Call::WriteFile), c.writes);
        EXPECT_EQ(faults.count(Call::CloseEvent), eventsMade);
        EXPECT_EQ(faults.count(Call::ClearCommError), 1);
        EXPECT_EQ(faults.count(Call::ClosePort), 1);

        click(form->BitBtn1);
        EXPECT_FALSE(form->PortOpen);
        EXPECT_EQ(form->BitBtn1->text(), PortClosedCaption);
        EXPECT_EQ(presenter.shown.size(), 2u);
        ASSERT_TRUE(QTest::qWaitFor([&] { return faults.runningThreads() == 0; }, 2000));
    }
    expectSilence();
}

TEST_F(PortSend, AFailedWriteLeavesAPortOpenedWhileItsMessageWasShownAlone)
{
    api.fail(Call::WriteFile, platform::ERROR_GEN_FAILURE);
    // While the message is shown the port is closed and opened again.
    presenter.whileShown = [&](const platform::DialogRequest&) {
        click(form->BitBtn1);
        click(form->BitBtn1);
    };
    form->ComboBox3->setEditText(u"A5 45 EA"_s);
    click(form->Button2);
    presenter.whileShown = nullptr;
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, u"发送数据出错"_s);
    ASSERT_TRUE(form->PortOpen);
    EXPECT_NE(ComHandle.load(), nullptr);

    EXPECT_EQ(sendAndReceive(u"A5 15 BA"_s, 3), (std::vector<std::uint8_t>{0xA5, 0x15, 0xBA}));
    EXPECT_EQ(presenter.shown.size(), 1u);
}

TEST_F(PortSend, AWriteHeldBackBeyondItsTimeFails)
{
    click(form->BitBtn1);
    openPort(u"115200"_s);
    // The sensor reads nothing: the terminal's queue fills and the write stalls.
    form->ComboBox3->setEditText(u"00"_s.repeated(40000));
    click(form->Button2);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, u"发送数据出错"_s);
    EXPECT_EQ(TxTotal, 40000);
    EXPECT_EQ(ComHandle.load(), nullptr);
    EXPECT_LT(pty.read(40000, 200ms).size(), 40000u);
}

// A failed write on a tick is reported once; when the message is closed
// auto-send is off, and the next switch-on meets the torn-down port the same way.
TEST_F(PortSend, FailedTickShowsOneMessageAndStopsAutoSend)
{
    api.fail(Call::WriteFile, platform::ERROR_GEN_FAILURE);
    int depth = 0;
    int deepest = 0;
    presenter.whileShown = [&](const platform::DialogRequest&) {
        deepest = std::max(deepest, ++depth);
        QTest::qWait(80);
        // Qt holds back a timer's own nested activation; a tick that does
        // arrive meanwhile must do nothing as well.
        if (depth == 1) form->Timer1Timer(form->Timer1);
        --depth;
    };
    form->ComboBox4->setEditText(u"10"_s);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        click(form->Button4);
        ASSERT_TRUE(form->Timer1->isActive());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1->isActive(); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(deepest, 1);
        EXPECT_EQ(ShownTexts(), QStringList(round, u"发送数据出错"_s));
        EXPECT_EQ(TxTotal, 3 * round);
        EXPECT_EQ(form->Button4->text(), AutoSendOffCaption);
        EXPECT_TRUE(form->PortOpen);
    }
    presenter.whileShown = nullptr;
    EXPECT_EQ(api.count(Call::WriteFile), 1) << "the second round found the port torn down";
}

} // namespace
