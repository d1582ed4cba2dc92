// The status bar: its one owner-drawn panel across the whole bar, the canvas
// prepared for each drawing, repaints on a new panel text, and the simple
// text that is held but never shown.

#include "platform/widgets/TStatusBar.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One call of OnDrawPanel as the handler saw it: the panel's rectangle and text, and the canvas
// font and brush as they were before the handler painted anything.
struct Drawing {
    QRect rect;
    QString text;
    QFont font;
    Qt::BrushStyle brushStyle;
    QColor brushColour;
};

class StatusBarWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window's 30-pixel font differs from the status-bar font, so a test can tell which
        // one the bar's canvas was given.
        QFont windowFont(u"MS Sans Serif"_s);
        windowFont.setPixelSize(30);
        window.setFont(windowFont);
        window.resize(960, 755);
        bar = new TStatusBar(&window);
        // The bar fills the bottom 29 pixels of the 960 by 755 window, since 726 + 29 = 755.
        bar->setGeometry(0, 726, 960, 29);
        // The canvas state is recorded first and then the panel is filled and written, so each
        // paint of the panel adds exactly one Drawing.
        bar->OnDrawPanel = [this](TStatusBar* statusBar, TStatusPanel& panel, const QRect& rect) {
            QPainter& canvas = statusBar->Canvas();
            drawings.push_back({rect, panel.Text, canvas.font(), canvas.brush().style(), canvas.brush().color()});
            canvas.fillRect(rect, canvas.brush());
            canvas.drawText(rect, Qt::AlignLeft | Qt::AlignTop, panel.Text);
        };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Runs the paints left over from showing the window, so a test that clears drawings
        // afterwards counts only the paints it causes itself.
        QApplication::processEvents();
    }

    QWidget window;
    TStatusBar* bar = nullptr;
    std::vector<Drawing> drawings;
};

TEST_F(StatusBarWidget, PanelSpansTheBarAndGetsAPreparedCanvas)
{
    drawings.clear();
    // grab paints the widget at once, so the single panel has been drawn by the time it returns.
    bar->grab();
    ASSERT_EQ(drawings.size(), 1u);
    const Drawing& drawing = drawings.front();
    EXPECT_EQ(drawing.rect, bar->PanelRect());
    EXPECT_LE(drawing.rect.left(), 2);
    // For the 960-pixel bar the right edge must be at least 957, which leaves a border of 2 pixels
    // at most.
    EXPECT_GE(drawing.rect.right(), bar->width() - 3) << "the last panel reaches the bar's right end";
    EXPECT_GT(drawing.rect.height(), 20);

    EXPECT_EQ(drawing.font, QApplication::font("QStatusBar")) << "the system's status-bar font, not the window's";
    EXPECT_EQ(drawing.brushStyle, Qt::SolidPattern);
    EXPECT_EQ(drawing.brushColour, bar->palette().color(QPalette::Button));
}

TEST_F(StatusBarWidget, NewPanelTextRepaintsAndTheSameTextDoesNot)
{
    drawings.clear();
    bar->SetPanelText(u"注释：自动输出数据"_s);
    EXPECT_EQ(bar->Panel().Text, u"注释：自动输出数据"_s);
    // The text is stored at once, but the repaint comes later through the event loop, so the test
    // waits for it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !drawings.empty(); }));
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings.back().text, u"注释：自动输出数据"_s);

    // The same text a second time: after 50 ms there is still only one drawing.
    bar->SetPanelText(u"注释：自动输出数据"_s);
    QTest::qWait(50);
    EXPECT_EQ(drawings.size(), 1u);
}

TEST_F(StatusBarWidget, SimpleTextIsHeldButNotShown)
{
    bar->SetPanelText(u"注释：查询输出数据"_s);
    // The image holds the panel text, so an unchanged image after SetSimpleText shows that the
    // simple text is never painted.
    const QImage before = bar->grab().toImage();
    bar->SetSimpleText(u"注释：帮助"_s);
    EXPECT_EQ(bar->SimpleText(), u"注释：帮助"_s);
    EXPECT_EQ(bar->grab().toImage(), before);
    EXPECT_EQ(drawings.back().text, u"注释：查询输出数据"_s);
}

} // namespace
