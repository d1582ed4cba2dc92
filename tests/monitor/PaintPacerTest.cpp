/*
 * Checks that a PaintPacer on a shown window keeps repaints of its child label near display rate
 * while the text changes on every event-loop pass, still shows the last text, and paints a change
 * promptly after idle. PaintLog counts paints through an event filter.
 */
#include "monitor/PaintPacer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

// The paints of a widget and the text it showed at the last one.
class PaintLog : public QObject {
public:
    explicit PaintLog(QLabel* label) : label_(label) { label->installEventFilter(this); }
    int paints = 0;
    QString shown;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            shown = label_->text();
        }
        // Returning false lets the label paint as usual, so the filter only observes.
        return false;
    }

private:
    QLabel* label_;
};

} // namespace

class PacedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        label->resize(100, 30);
        new PaintPacer(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Lets the window's first paints finish so that the tests do not count them.
        QTest::qWait(100);
        log.paints = 0;
    }

    QWidget window;
    QLabel* label = new QLabel(&window);
    // Declared after window and label, so it is built once the label exists and destroyed before
    // the window deletes the label.
    PaintLog log{label};
};

TEST_F(PacedWindow, ChangesAtEveryPassArePaintedAtDisplayRateAndTheLastOneShows)
{
    QElapsedTimer clock;
    clock.start();
    constexpr int changes = 300;
    for (int i = 0; i < changes; ++i) {
        label->setText(QString::number(i));
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // With 300 passes of at least 1 ms each, elapsed is 300 ms or more; at 300 ms the bound is 300
    // / 33 + 2 = 11 paints.
    EXPECT_LE(log.paints, clock.elapsed() / 33 + 2) << "about 30 paints a second, not one per change";
    EXPECT_GE(log.paints, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.shown == QString::number(changes - 1); }, 2000));
}

TEST_F(PacedWindow, AChangeAfterAQuietSpellIsPaintedAtOnce)
{
    label->setText(QStringLiteral("1234"));
    for (int pass = 0; pass < 10 && log.paints == 0; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(log.paints, 1) << "within a few passes of the event loop, no interval waited for";
    EXPECT_EQ(log.shown, QStringLiteral("1234"));
}
