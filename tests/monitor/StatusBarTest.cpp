/*
 * Checks the status bar of a newly shown window: how a note is drawn in the panel, that help texts
 * go to SimpleText without changing the drawn bar, and that the shop button asks the URL opener
 * once per click. A RecordingOpener is registered before the window is built and removed after it
 * is destroyed. The drawn bar is examined pixel by pixel through grab().
 */
#include "monitor/ShopPage.h"
#include "monitor/TForm1.h"
#include "platform/services/ShellOpen.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/WindowFixture.h"

#include <QImage>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The two help texts differ only in the separator before the last clause, full-width here and
// ASCII in ButtonText, so the tests can tell which one was set.
const QString ActivationText =
    u"注释：点击[显示按钮]将在数据显示框显示上传上来的十六进制数据；点击[显示波形]按钮将显示缩小10倍的距离数据波形；点击[清除]按钮将清空数据显示框和波形显示"_s;
const QString ButtonText =
    u"注释：点击[显示按钮]将在数据显示框显示上传上来的十六进制数据；点击[显示波形]按钮将显示缩小10倍的距离数据波形;点击[清除]按钮将清空数据显示框和波形显示"_s;

// Records the addresses instead of starting a browser; reports failure, as
// with no browser installed.
class RecordingOpener final : public platform::UrlOpener {
public:
    bool open(const QUrl& address) override
    {
        opened.push_back(address);
        // Reporting failure checks that the window shows nothing when opening fails.
        return false;
    }
    std::vector<QUrl> opened;
};

bool isBlue(QRgb pixel)
{
    // Loose thresholds also accept shades near pure blue, such as glyph edges.
    return qBlue(pixel) >= 200 && qRed(pixel) < 80 && qGreen(pixel) < 80;
}

// The smallest rectangle holding every blue pixel; null when there is none.
QRect blueArea(const QImage& image, const QRect& within)
{
    QRect area;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (isBlue(image.pixel(x, y))) area |= QRect(x, y, 1, 1);
    return area;
}

class StatusBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDialogs();
        platform::SetUrlOpener(&opener);
        ASSERT_NO_FATAL_FAILURE(ShowNewWindow(form));
    }

    void TearDown() override
    {
        // The window is destroyed while the opener is still registered, and only then is the
        // opener unregistered.
        form.reset();
        platform::SetUrlOpener(nullptr);
    }

    QImage bar() const { return form->StatusBar1->grab().toImage(); }

    RecordingPresenter& presenter = RecordingPresenter::instance();
    RecordingOpener opener;
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(StatusBar, PanelShowsTheNoteInBlueFromItsTopLeftCorner)
{
    const QRect panel = form->StatusBar1->PanelRect();
    const QColor buttonFace = form->StatusBar1->palette().button().color();
    const QImage empty = bar();
    EXPECT_TRUE(blueArea(empty, empty.rect()).isNull()) << "no note at start";
    // The panel corners keep the button face colour before and after a note, so the note draws no
    // background of its own.
    EXPECT_EQ(empty.pixelColor(panel.topLeft()), buttonFace);
    EXPECT_EQ(empty.pixelColor(panel.bottomRight()), buttonFace);

    form->StatusBar1->SetPanelText(u"注释：自动输出数据"_s);
    const QImage note = bar();
    const QRect text = blueArea(note, note.rect());
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(panel.contains(text));
    EXPECT_LE(text.left() - panel.left(), 2);
    EXPECT_LE(text.top() - panel.top(), 3);
    // 12 points is 16 pixels at 96 dpi: taller glyphs than the bar's own font gives.
    EXPECT_GE(text.height(), 13);
    EXPECT_LT(text.right(), panel.width() / 2);
    EXPECT_EQ(note.pixelColor(panel.topLeft()), buttonFace);
    EXPECT_EQ(note.pixelColor(panel.bottomRight()), buttonFace);

    // Another note replaces it at once; an over-long one is cut at the panel's
    // right edge, not shortened with an ellipsis.
    form->StatusBar1->SetPanelText(u"注释：设置成短距离测量模式 "_s.repeated(12));
    const QImage longNote = bar();
    int blueRows = 0;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        blueRows += !blueArea(longNote, QRect(panel.right() - 15, y, 16, 1)).isNull();
    EXPECT_GE(blueRows, 8);
    EXPECT_TRUE(panel.contains(blueArea(longNote, longNote.rect())));
}

TEST_F(StatusBar, HelpTextsAreHeldAsSimpleTextAndChangeNothingVisible)
{
    ASSERT_NE(ActivationText, ButtonText);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->StatusBar1->SimpleText(), ActivationText);

    form->StatusBar1->SetPanelText(u"注释：查询输出数据"_s);
    const QImage before = bar();
    QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
    EXPECT_EQ(form->StatusBar1->SimpleText(), ButtonText);
    EXPECT_EQ(form->StatusBar1->Panel().Text, u"注释：查询输出数据"_s);
    // An identical image shows SimpleText is not drawn while the panel is in use.
    EXPECT_EQ(bar(), before);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Losing activation keeps the button text; only activating the window sets the activation text
    // again.
    EXPECT_EQ(form->StatusBar1->SimpleText(), ButtonText);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->StatusBar1->SimpleText(), ActivationText);
    EXPECT_EQ(form->StatusBar1->Panel().Text, u"注释：查询输出数据"_s);
    EXPECT_EQ(bar(), before);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(StatusBar, ShopButtonAsksOncePerClickAndIgnoresFailure)
{
    const QUrl shop(QString::fromUtf8(ShopPageAddress));
    ASSERT_TRUE(shop.isValid());
    EXPECT_EQ(shop.scheme(), "https");
    EXPECT_TRUE(QUrlQuery(shop).hasQueryItem("spm"));
    EXPECT_TRUE(QUrlQuery(shop).hasQueryItem("v"));

    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    // Each click calls the opener once, and the false it returns raises no message.
    ASSERT_EQ(opener.opened.size(), 1u);
    QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
    EXPECT_EQ(opener.opened, (std::vector<QUrl>{shop, shop}));
    EXPECT_TRUE(presenter.shown.empty());
}
