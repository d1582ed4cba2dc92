/*
 * Drives the window's send controls with real clicks and key presses and checks the messages the
 * window asks to show through the shared RecordingPresenter. It covers the preset list and its
 * status-bar notes, the order of refusals for a send, the auto-send toggle and its period
 * conversion, and a refusing tick that shows one message and switches auto-send off. Each test
 * gets a newly shown window with TxTotal and Label9 zeroed. The presenter's record and hook are
 * cleared afterwards, since one presenter instance serves all tests.
 */
#include "core/CommandPresets.h"
#include "monitor/Captions.h"
#include "monitor/Globals.h"
#include "monitor/TForm1.h"
#include "serial/HexCommandWriter.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/WindowFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString Utf8(std::string_view text)
{
    // Passes the length explicitly, so the view need not be null-terminated.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A send refused: with the port open or not and this command text, the
// message shown.
struct Refusal {
    bool portOpen;
    QString text;
    QString message;
};

class SendHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDialogs();
        ASSERT_NO_FATAL_FAILURE(ShowNewWindow(form));
        // Zeroing the sent counter and its label lets each refusal check that nothing was counted.
        TxTotal = 0;
        form->Label9->setText(u"0"_s);
    }

    void TearDown() override
    {
        // The presenter outlives the test, so a hook capturing this test's locals must not be left
        // behind.
        presenter.whileShown = nullptr;
        presenter.shown.clear();
    }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    RecordingPresenter& presenter = RecordingPresenter::instance();
    std::unique_ptr<TForm1> form;
};

TEST_F(SendHandlers, ChoosingEachPresetShowsItsNote)
{
    EXPECT_EQ(form->ComboBox3->currentText(), u"A5 45 EA"_s);
    EXPECT_EQ(form->StatusBar1->Panel().Text, QString()) << "no note before the first choice";

    const int count = static_cast<int>(CommandPresets.size());
    ASSERT_EQ(form->ComboBox3->count(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(form->ComboBox3->itemText(i), Utf8(CommandPresets[i].Text)) << i;

    // Walk down the list and back up to the first item, as an operator can with the keys.
    form->ComboBox3->setFocus();
    const auto expectChosen = [&](int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(form->ComboBox3->ItemIndex(), i);
        EXPECT_EQ(form->ComboBox3->currentText(), Utf8(CommandPresets[i].Text));
        EXPECT_EQ(form->StatusBar1->Panel().Text, Utf8(CommandPresets[i].Note));
    };
    for (int i = 1; i < count; ++i) {
        QTest::keyClick(form->ComboBox3, Qt::Key_Down);
        expectChosen(i);
    }
    for (int i = count - 2; i >= 0; --i) {
        QTest::keyClick(form->ComboBox3, Qt::Key_Up);
        expectChosen(i);
    }
    // Pins the exact note strings of items 3 and 4, trailing space included.
    EXPECT_EQ(Utf8(CommandPresets[3].Note), u"注释：设置成短距离测量模式 "_s);
    EXPECT_EQ(Utf8(CommandPresets[4].Note), u"注释：设置成中距离测量模式 "_s);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(SendHandlers, AnEditThatSelectsNoItemKeepsTheNote)
{
    form->ComboBox3->setFocus();
    // Three Down keys select item 3, whose note the edit below must leave in place.
    for (int i = 0; i < 3; ++i) QTest::keyClick(form->ComboBox3, Qt::Key_Down);
    ASSERT_EQ(form->StatusBar1->Panel().Text, u"注释：设置成短距离测量模式 "_s);

    QTest::keyClick(form->ComboBox3->lineEdit(), Qt::Key_End);
    QTest::keyClicks(form->ComboBox3->lineEdit(), u"7"_s);
    // Typing at the end makes the text match no item, so ItemIndex turns -1.
    EXPECT_EQ(form->ComboBox3->currentText(), u"A5 51 F67"_s);
    EXPECT_EQ(form->ComboBox3->ItemIndex(), -1);
    EXPECT_EQ(form->StatusBar1->Panel().Text, u"注释：设置成短距离测量模式 "_s);
}

TEST_F(SendHandlers, RefusesWithoutPortFirstThenWithoutText)
{
    const Refusal cases[] = {
        {false, u"A5 45 EA"_s, u"未打开串口"_s},
        {false, QString(), u"未打开串口"_s},
        {true, QString(), u"缓冲区为空"_s},
    };
    // With the port closed the port message wins whatever the text; only an open port reaches the
    // empty-text check.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.text.toStdString());
        presenter.shown.clear();
        form->PortOpen = c.portOpen;
        form->ComboBox3->setEditText(c.text);
        click(form->Button2);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].kind, platform::BoxKind::Plain);
        EXPECT_EQ(presenter.shown[0].text, c.message);
        EXPECT_EQ(TxTotal, 0);
        EXPECT_EQ(form->Label9->text(), u"0"_s);
    }
    form->PortOpen = false;
}

TEST_F(SendHandlers, AutoSendToggleFollowsTheCaptionAndConvertsThePeriod)
{
    struct Case {
        QString period;
        bool converts;
        int interval;
    };
    // Conversion accepts leading spaces, a plus sign, a '$' prefix read as hexadecimal (0x64 =
    // 100), zero and negatives. It rejects empty text, letters, trailing spaces, exponents and
    // values past the 32-bit range such as 99999999999.
    const Case cases[] = {
        {u"100"_s, true, 100},
        {u"  250"_s, true, 250},
        {u"+40"_s, true, 40},
        {u"$64"_s, true, 100},
        {u"0"_s, true, 0},
        {u"-5"_s, true, -5},
        {QString(), false, 0},
        {u"abc"_s, false, 0},
        {u"100 "_s, false, 0},
        {u"1e3"_s, false, 0},
        {u"99999999999"_s, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("period '" + c.period.toStdString() + "'");
        presenter.shown.clear();
        // 777 marks whether a failed conversion touched the timer's interval.
        form->Timer1->setInterval(777);
        form->ComboBox4->setEditText(c.period);

        click(form->Button4);
        // The caption turns on even when the period fails to convert.
        EXPECT_EQ(form->Button4->text(), AutoSendOnCaption);
        if (c.converts) {
            EXPECT_TRUE(presenter.shown.empty());
            EXPECT_EQ(form->Timer1->interval(), c.interval);
            // A period of 0 or below stays on without ever ticking.
            EXPECT_EQ(form->Timer1->isActive(), c.interval > 0);
        } else {
            ASSERT_EQ(presenter.shown.size(), 1u);
            EXPECT_EQ(presenter.shown[0].kind, platform::BoxKind::Exception);
            EXPECT_EQ(presenter.shown[0].text, u"'"_s + c.period + u"' is not a valid integer value."_s);
            EXPECT_FALSE(form->Timer1->isActive());
            EXPECT_EQ(form->Timer1->interval(), 777);
        }

        // Off from either on state, without reading the period.
        form->ComboBox4->setEditText(u"not read"_s);
        click(form->Button4);
        EXPECT_EQ(form->Button4->text(), AutoSendOffCaption);
        EXPECT_FALSE(form->Timer1->isActive());
        // The switch-off adds no message, so only a failed conversion leaves one.
        EXPECT_EQ(presenter.shown.size(), c.converts ? 0u : 1u);
    }

    // After a failed conversion the click after the switch-off reads the period again.
    form->ComboBox4->setEditText(u"x"_s);
    click(form->Button4);
    click(form->Button4);
    form->ComboBox4->setEditText(u"150"_s);
    click(form->Button4);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 150);
    click(form->Button4);
}

TEST_F(SendHandlers, PeriodOfZeroNeverTicks)
{
    // The fixture leaves the port closed, so any tick would show a refusal.
    form->ComboBox4->setEditText(u"0"_s);
    click(form->Button4);
    QTest::qWait(100);
    EXPECT_TRUE(presenter.shown.empty()) << "a tick would have refused for want of a port";
    click(form->Button4);
    EXPECT_EQ(form->Button4->text(), AutoSendOffCaption);
}

// Once the message a tick opened is closed, auto-send is off: were it to run
// on, the next tick would bring the modal message back at once.
TEST_F(SendHandlers, TickThatRefusesShowsOneMessageAndStopsAutoSend)
{
    const Refusal cases[] = {
        {false, u"A5 45 EA"_s, u"未打开串口"_s},
        {true, QString(), u"缓冲区为空"_s},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        presenter.shown.clear();
        form->PortOpen = c.portOpen;
        form->ComboBox3->setEditText(c.text);
        int depth = 0;
        int deepest = 0;
        bool runningWhileShown = false;
        // Runs while the refusal is open; depth tracks nesting, so a second message opened from
        // inside would raise deepest to 2.
        presenter.whileShown = [&](const platform::DialogRequest&) {
            deepest = std::max(deepest, ++depth);
            // Several periods pass while the message is open.
            QTest::qWait(80);
            // Qt holds back a timer's own nested activation; a tick that does
            // arrive meanwhile must do nothing as well.
            if (depth == 1) form->Timer1Timer(form->Timer1);
            // Taken while the message is open: the timer still runs and the caption still reads
            // on.
            runningWhileShown = form->Timer1->isActive() && form->Button4->text() == AutoSendOnCaption;
            --depth;
        };
        // A 10 ms period lets about eight periods pass during the hook's 80 ms wait.
        form->ComboBox4->setEditText(u"10"_s);
        click(form->Button4);
        EXPECT_TRUE(presenter.shown.empty()) << "switching on sends nothing by itself";

        // Auto-send stops only after the message closes; the extra 50 ms gives any further tick
        // time to show a second message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1->isActive(); }, 5000));
        QTest::qWait(50);
        EXPECT_EQ(ShownTexts(), QStringList{c.message});
        EXPECT_EQ(deepest, 1);
        EXPECT_TRUE(runningWhileShown);
        EXPECT_EQ(form->Button4->text(), AutoSendOffCaption);
        EXPECT_EQ(TxTotal, 0);

        presenter.whileShown = nullptr;
        click(form->Button4);
        EXPECT_TRUE(form->Timer1->isActive()) << "the next click starts it again";
        EXPECT_EQ(form->Button4->text(), AutoSendOnCaption);
        // Turns auto-send off again before the next case sets its own port state.
        click(form->Button4);
    }
    form->PortOpen = false;
}

} // namespace
