// The main window as built from its form: every control with its class,
// parent, place, text, focus order, font and colours; the window's own
// settings; the first focus; labels that grow to the right.

#include "chart/TChart.h"
#include "monitor/Captions.h"
#include "monitor/TForm1.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// RGB values the table compares against; kLight3D is also the window's own background.
const QColor kLight3D(227, 227, 227); // cl3DLight as this program paints it
const QColor kGreen(0, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kSystem;                        // the system's colour for the control
const std::optional<QColor> kUnchecked;      // another part of the program sets it

const QString kSong = u"宋体"_s;
const QString kSans = u"MS Sans Serif"_s;

// One control of the form. Labels size themselves to their text in this
// system's fonts, so for them only left and top are given (size -1).
struct Control {
    const char* name;
    const char* className;
    const char* parent;
    // Left and top are always checked; the size only when the width is not negative.
    QRect geometry;
    int tab; // place in the window's focus order, -1: takes no focus
    // A null QString ({}) skips the text check, while an empty one (u""_s) requires empty text.
    QString text;
    // An empty face skips pixelHeight and bold as well.
    QString face;
    int pixelHeight;
    bool bold;
    // nullopt skips the colour; an invalid colour means the application palette's colour for the
    // control's text role.
    std::optional<QColor> textColour;
    // An invalid colour skips the background check.
    QColor background;
};

QRect at(int x, int y, int w = -1, int h = -1)
{
    // QRect(x, y, -1, -1) reports width -1, which sends labels to the measured-size check.
    return QRect(x, y, w, h);
}

// Rows with a tab place run from Memo1 at 0 to BitBtn3 at 12; the rows with -1 must refuse focus,
// apart from Button1.
const Control kControls[] = {
    {"Panel1", "QFrame", "TFORM1", at(0, 0, 633, 214), -1, {}, kSong, 37, true, kYellow, kGreen},
    {"Label4", "TLabel", "Panel1", at(192, 32), -1, u""_s, kSong, 96, true, kYellow, kGreen},
    {"Label7", "TLabel", "Panel1", at(24, 65), -1, u"距离:"_s, kSong, 37, true, kYellow, kGreen},
    {"Label3", "TLabel", "Panel1", at(502, 64), -1, u"mm"_s, kSong, 37, true, kYellow, kGreen},
    {"Label11", "TLabel", "Panel1", at(24, 176), -1, u"测量模式："_s, kSong, 19, true, kYellow, kGreen},
    {"Label12", "TLabel", "Panel1", at(136, 176), -1, u"1"_s, kSong, 19, true, kYellow, kGreen},
    {"Label13", "TLabel", "Panel1", at(160, 176), -1, u"一般模式"_s, kSong, 19, true, kYellow, kGreen},
    {"Label15", "TLabel", "Panel1", at(400, 176), -1, u"0"_s, kSong, 19, true, kYellow, kGreen},
    {"Label16", "TLabel", "Panel1", at(590, 166), -1, u"0"_s, kSong, 37, true, kYellow, kGreen},
    {"Label17", "TLabel", "Panel1", at(272, 176), -1, u"| 测量时间："_s, kSong, 19, true, kYellow, kGreen},
    {"Label18", "TLabel", "Panel1", at(424, 176), -1, u"55ms"_s, kSong, 19, true, kYellow, kGreen},
    {"Label19", "TLabel", "Panel1", at(492, 176), -1, u"| 状态："_s, kSong, 19, true, kYellow, kGreen},
    {"Button1", "QPushButton", "TFORM1", at(0, 8, 81, 33), -1, u"关闭串口"_s, kSans, 16, false, kSystem, {}},
    {"Memo1", "TMemo", "TFORM1", at(0, 216, 633, 177), 0, u""_s, kSans, 16, false, kSystem, kWhite},
    {"StatusBar1", "TStatusBar", "TFORM1", at(0, 726, 960, 29), -1, {}, {}, 0, false, kSystem, kLight3D},
    {"Chart1", "TChart", "TFORM1", at(1, 392, 953, 337), -1, {}, {}, 0, false, kUnchecked, {}},
    {"GroupBox1", "QGroupBox", "TFORM1", at(640, 8, 313, 105), -1, u"端口配置"_s, kSans, 11, false, kSystem, kLight3D},
    {"Label1", "TLabel", "GroupBox1", at(5, 24), -1, u"端口号："_s, kSong, 16, true, kSystem, kLight3D},
    {"ComboBox1", "TComboBox", "GroupBox1", at(72, 24, 105, 24), 1, {}, kSans, 13, true, kSystem, {}},
    {"BitBtn1", "QPushButton", "GroupBox1", at(199, 19, 97, 65), 2, PortClosedCaption, kSans, 19, true, kSystem, {}},
    {"Label2", "TLabel", "GroupBox1", at(5, 56), -1, u"波特率："_s, kSong, 16, true, kSystem, kLight3D},
    {"ComboBox2", "TComboBox", "GroupBox1", at(72, 56, 105, 24), 3, u"9600"_s, kSans, 13, true, kSystem, {}},
    {"GroupBox2", "QGroupBox", "TFORM1", at(640, 120, 313, 105), -1, u"指令"_s, kSans, 11, false, kSystem, kLight3D},
    {"Label14", "TLabel", "GroupBox2", at(6, 25), -1, u"指令："_s, kSong, 16, true, kSystem, kLight3D},
    {"Label5", "TLabel", "GroupBox2", at(5, 61), -1, u"T/ms:"_s, kSans, 16, true, kSystem, kLight3D},
    {"ComboBox3", "TComboBox", "GroupBox2", at(56, 20, 137, 28), 4, u"A5 45 EA"_s, kSans, 16, false, kSystem, {}},
    {"Button2", "QPushButton", "GroupBox2", at(208, 16, 81, 33), 5, u"发送"_s, kSans, 11, false, kSystem, {}},
    {"ComboBox4", "TComboBox", "GroupBox2", at(56, 60, 105, 28), 6, u"100"_s, kSans, 16, false, kSystem, {}},
    {"Button4", "QPushButton", "GroupBox2", at(208, 56, 81, 33), 7, AutoSendOffCaption, kSans, 11, false, kSystem, {}},
    {"GroupBox3", "QGroupBox", "TFORM1", at(640, 232, 313, 97), -1, u"软件操作"_s, kSans, 11, false, kSystem, kLight3D},
    {"Button5", "QPushButton", "GroupBox3", at(8, 16, 89, 33), 8, HexLogOffCaption, kSans, 11, false, kSystem, {}},
    {"Button3", "QPushButton", "GroupBox3", at(112, 56, 177, 33), 9, u"清空数据和波形"_s, kSans, 11, false, kSystem, {}},
    {"BitBtn2", "QPushButton", "GroupBox3", at(8, 56, 89, 33), 10, WaveformOffCaption, kSans, 11, false, kSystem, {}},
    {"BitBtn4", "QPushButton", "GroupBox3", at(112, 16, 81, 33), 11, u"帮助"_s, kSans, 16, true, kRed, {}},
    {"BitBtn3", "QPushButton", "GroupBox3", at(208, 16, 81, 33), 12, u"Kovra淘宝官网"_s, kSans, 11, true, kBlue, {}},
    {"GroupBox4", "QGroupBox", "TFORM1", at(640, 336, 313, 49), -1, u"计数"_s, kSans, 11, false, kSystem, kLight3D},
    {"Label6", "TLabel", "GroupBox4", at(5, 21), -1, u"TX:"_s, kSans, 16, true, kSystem, kLight3D},
    {"Label9", "TLabel", "GroupBox4", at(38, 21), -1, u"0"_s, kSans, 16, true, kSystem, kLight3D},
    {"Label8", "TLabel", "GroupBox4", at(146, 21), -1, u"RX:"_s, kSans, 16, true, kSystem, kLight3D},
    {"Label10", "TLabel", "GroupBox4", at(182, 21), -1, u"0"_s, kSans, 16, true, kSystem, kLight3D},
};

// Reads what the row's text column describes: label or button text, group box title, a combo box's
// current text or the memo's Text. Other classes give a null string.
QString textOf(QWidget* control)
{
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText();
    if (auto* memo = qobject_cast<TMemo*>(control)) return memo->Text();
    return {};
}

// The palette role a control paints its text in: buttons their button text,
// edit fields their text, labels and frames their window text.
QPalette::ColorRole textRoleOf(QWidget* control)
{
    if (qobject_cast<QAbstractButton*>(control)) return QPalette::ButtonText;
    if (qobject_cast<QComboBox*>(control) || qobject_cast<TMemo*>(control)) return QPalette::Text;
    return QPalette::WindowText;
}

QColor backgroundOf(QWidget* control)
{
    // The memo paints its editing area from Base, every other control from Window.
    return control->palette().color(qobject_cast<TMemo*>(control) ? QPalette::Base : QPalette::Window);
}

// The control that owns the focus widget: a combo box for its edit field.
QWidget* focusOwner()
{
    QWidget* focus = QApplication::focusWidget();
    // An editable combo box passes focus to its inner line edit, so the combo box itself is
    // reported, which is the object the table names.
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget())) return focus->parentWidget();
    return focus;
}

class Form : public ::testing::Test {
protected:
    // Each test builds a fresh window without showing it; tests that need focus or real geometry
    // call showActive.
    void SetUp() override
    {
        ClearDialogs();
        form = std::make_unique<TForm1>();
    }

    void showActive()
    {
        form->show();
        // Focus and key events reach only an active window, so the test waits until the window
        // system has activated it.
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Finds a control by objectName anywhere under the window; the result is null if none has that
    // name.
    QWidget* control(const char* name) const { return form->findChild<QWidget*>(QString::fromUtf8(name)); }

    RecordingPresenter& presenter = RecordingPresenter::instance();
    std::unique_ptr<TForm1> form;
};

// Checks every row of kControls against the live widget, then walks the focus order with the Tab
// key.
TEST_F(Form, EveryControlMatchesTheLayoutTable)
{
    showActive();
    std::map<int, QString> tabOrder;
    for (const Control& row : kControls) {
        SCOPED_TRACE(row.name);
        QWidget* widget = control(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        // Top-level controls have the window itself, named TFORM1, as their parent.
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromUtf8(row.parent));

        EXPECT_EQ(widget->pos(), row.geometry.topLeft());
        if (row.geometry.width() >= 0) {
            EXPECT_EQ(widget->size(), row.geometry.size());
        } else {
            // Labels size themselves: the width is the text's advance and the height the font's
            // line height, and an empty label is measured as one space.
            const QFontMetrics metrics(widget->font());
            const QString shown = row.text.isEmpty() ? u" "_s : row.text;
            EXPECT_EQ(widget->size(), QSize(metrics.horizontalAdvance(shown), metrics.height()));
        }

        // Only rows with a non-null text are compared.
        if (!row.text.isNull()) {
            EXPECT_EQ(textOf(widget), row.text);
        }

        if (row.tab >= 0) {
            // The map sorts the controls by tab place for the walk below.
            tabOrder[row.tab] = QString::fromUtf8(row.name);
        } else if (widget != form->Button1) {
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
        }

        if (!row.face.isEmpty()) {
            EXPECT_EQ(widget->font().family(), row.face);
            EXPECT_EQ(widget->font().pixelSize(), row.pixelHeight);
            EXPECT_EQ(widget->font().bold(), row.bold);
        }
        if (row.textColour) {
            const QPalette::ColorRole role = textRoleOf(widget);
            const QColor system = QApplication::palette(widget).color(role);
            // An invalid colour in the row stands for the system colour the application palette
            // gives this control.
            EXPECT_EQ(widget->palette().color(role), row.textColour->isValid() ? *row.textColour : system);
        }
        if (row.background.isValid()) {
            EXPECT_EQ(backgroundOf(widget), row.background);
        }
        if (qobject_cast<QLabel*>(widget)) {
            // Labels fill their background, so their green or grey covers what lies behind them.
            EXPECT_TRUE(widget->autoFillBackground()) << "labels are opaque";
        }
    }

    // Tab from Memo1 visits the controls in the table's order and comes back.
    ASSERT_EQ(focusOwner(), form->Memo1);
    // Each Tab moves to the next tab place, and step % size wraps the 13th press back to place 0,
    // Memo1.
    for (std::size_t step = 1; step <= tabOrder.size(); ++step) {
        // The key goes to the focus widget itself, which is the inner line edit when a combo box
        // has focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusOwner()->objectName(), tabOrder[static_cast<int>(step % tabOrder.size())]) << "step " << step;
    }
}

// Here ComboBox3 has no current item and empty text, while the shown window displays its first
// preset, A5 45 EA.
TEST_F(Form, ComboBoxesStartWithTheFormsItemsAndSelection)
{
    // The form as described, before the window's creation handler selects.
    QWidget bare;
    Ui::TFORM1 layout;
    layout.setupUi(&bare);
    const QStringList presets{u"A5 45 EA"_s, u"A5 15 BA"_s, u"A5 25 CA"_s, u"A5 51 F6"_s, u"A5 52 F7"_s,
                              u"A5 53 F8"_s, u"A5 61 06"_s, u"A5 62 07"_s, u"A5 63 08"_s, u"A5 64 09"_s,
                              u"A5 AE 53"_s, u"A5 AF 54"_s, u"A5 A5 32 7C"_s, u"A5 A5 F0 3A"_s};
    const struct {
        TComboBox* box;
        QStringList items;
        int index;
        QString text;
    } rows[] = {
        {layout.ComboBox1, {u"COM2"_s}, 0, u"COM2"_s},
        {layout.ComboBox2, {u"9600"_s, u"115200"_s}, -1, u"115200"_s},
        {layout.ComboBox3, presets, -1, u""_s},
        {layout.ComboBox4, {u"100"_s, u"150"_s, u"200"_s, u"500"_s, u"1000"_s}, 0, u"100"_s},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.box->objectName().toStdString());
        QStringList items;
        for (int i = 0; i < row.box->count(); ++i) items << row.box->itemText(i);
        EXPECT_EQ(items, row.items);
        EXPECT_EQ(row.box->ItemIndex(), row.index);
        EXPECT_EQ(row.box->currentText(), row.text);
        EXPECT_TRUE(row.box->isEditable());
        // Every combo box is editable and lists up to 8 items before scrolling.
        EXPECT_EQ(row.box->maxVisibleItems(), 8);
    }
}

TEST_F(Form, WindowHasItsFixedPlaceSizeFrameAndEmptyTitle)
{
    showActive();
    // frameGeometry includes the window frame, so this is the outer corner.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(425, 157));
    EXPECT_EQ(form->size(), QSize(960, 755));
    // Equal minimum and maximum sizes stop any resizing.
    EXPECT_EQ(form->minimumSize(), QSize(960, 755));
    EXPECT_EQ(form->maximumSize(), QSize(960, 755));

    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_TRUE(form->windowTitle().isEmpty());
    EXPECT_EQ(form->palette().color(QPalette::Window), kLight3D);
    EXPECT_EQ(form->font().family(), kSans);
    EXPECT_EQ(form->font().pixelSize(), 11);
    // The status bar keeps the system's status-bar font, not the window's.
    EXPECT_EQ(form->StatusBar1->font(), QApplication::font("QStatusBar"));

    const QIcon icon = form->windowIcon();
    // The icon must offer a 48x48 image whose corner pixel is fully transparent.
    ASSERT_TRUE(icon.availableSizes().contains(QSize(48, 48)));
    const QImage image = icon.pixmap(QSize(48, 48)).toImage();
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "transparent corner";

    // The panel's raised one-pixel bevel: light top-left, dark bottom-right.
    auto* panel = static_cast<QFrame*>(form->Panel1);
    EXPECT_EQ(panel->frameShape(), QFrame::Panel);
    EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
    EXPECT_EQ(panel->lineWidth(), 1);
    const QImage shot = form->Panel1->grab().toImage();
    // Columns 0 and 632 are the left and right edges of the 633-pixel panel.
    EXPECT_GT(qGray(shot.pixel(0, 100)), qGray(shot.pixel(632, 100)));
    // Pixel (1,1) lies just inside the one-pixel bevel and shows the panel's green.
    EXPECT_EQ(shot.pixelColor(1, 1), kGreen);
}

TEST_F(Form, FocusStartsInTheHexLogWhichTakesTypedKeys)
{
    showActive();
    ASSERT_EQ(QApplication::focusWidget(), form->Memo1);
    // The two letters are typed into the log; the Tab moves focus to ComboBox1, tab place 1.
    QTest::keyClicks(QApplication::focusWidget(), u"5A\t"_s);
    EXPECT_EQ(form->Memo1->Text(), u"5A"_s) << "Tab moves on, it is not typed";
    EXPECT_EQ(focusOwner(), form->ComboBox1);
}

TEST_F(Form, HexLogWrapsAtItsWidthWithOnlyAVerticalScrollBar)
{
    showActive();
    TMemo* memo = form->Memo1;
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // After 2000 spaced groups, 200 copies of a 20-character run form one 4000-character word that
    // must break mid-word.
    const QString text = u"5A "_s.repeated(2000) + u"5A5A5A5A5A5A5A5A5A5A"_s.repeated(200);
    memo->setPlainText(text);
    QApplication::processEvents();
    EXPECT_EQ(memo->Text(), text) << "no length limit";
    EXPECT_GT(memo->rowCount(), 10) << "wraps at words and, without them, anywhere";
    for (qsizetype row = 0; row < memo->rowCount(); ++row)
        EXPECT_LE(QFontMetrics(memo->font()).horizontalAdvance(memo->rowText(row).trimmed()), memo->viewport()->width());
    EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
}

TEST_F(Form, EnterAndEscapeClickNoButton)
{
    showActive();
    // Button1 is hidden, so it cannot take Enter or a click.
    EXPECT_TRUE(form->Button1->isHidden());
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
        // Each spy records every click, so a single stray click on any button fails the test.
        clicks.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    }
    const QString command = form->ComboBox3->currentText();
    // Each target gets focus in turn and receives Return, Enter and Escape.
    for (QWidget* target : {static_cast<QWidget*>(form->ComboBox3), static_cast<QWidget*>(form->ComboBox4),
                            static_cast<QWidget*>(form->Button2), static_cast<QWidget*>(form->BitBtn1)}) {
        target->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(QApplication::focusWidget(), key);
    }
    for (const auto& spy : clicks) EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
    // The edit text of the command box survives the keys unchanged.
    EXPECT_EQ(form->ComboBox3->currentText(), command);
    // No dialog was shown by any of the keys.
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(Form, LabelGrowsToTheRightAndNothingElseMoves)
{
    showActive();
    std::map<QWidget*, QRect> before;
    // A snapshot of every child's geometry, compared once the distance label has changed.
    for (QWidget* widget : form->findChildren<QWidget*>()) before[widget] = widget->geometry();

    TLabel* distance = form->Label4;
    const QRect empty = distance->geometry();
    const QFontMetrics metrics(distance->font());
    EXPECT_EQ(empty.width(), metrics.horizontalAdvance(u" "_s)) << "an empty label keeps one space";

    int lastWidth = empty.width();
    // Each longer number makes the label wider, to exactly its text's advance.
    for (const QString& text : {u"7"_s, u"65"_s, u"1234"_s, u"65535"_s}) {
        distance->setText(text);
        EXPECT_EQ(distance->pos(), empty.topLeft()) << text.toStdString();
        EXPECT_EQ(distance->width(), metrics.horizontalAdvance(text));
        EXPECT_GT(distance->width(), lastWidth);
        lastWidth = distance->width();
    }
    EXPECT_LT(distance->geometry().right(), form->Label3->x()) << "five digits stay clear of \"mm\"";
    distance->setText(u""_s);
    // Clearing the text brings back the exact empty geometry.
    EXPECT_EQ(distance->geometry(), empty);

    // The labels of the mode line, and each label beside a box, end before
    // whatever lies to their right.
    const std::pair<const char*, const char*> neighbours[] = {
        {"Label7", "Label4"},     {"Label11", "Label12"}, {"Label12", "Label13"}, {"Label13", "Label17"},
        {"Label17", "Label15"},   {"Label15", "Label18"}, {"Label18", "Label19"}, {"Label19", "Label16"},
        {"Label1", "ComboBox1"},  {"Label2", "ComboBox2"}, {"Label14", "ComboBox3"}, {"Label5", "ComboBox4"},
        {"Label6", "Label9"},     {"Label8", "Label10"},
    };
    for (const auto& [left, right] : neighbours)
        EXPECT_LT(control(left)->geometry().right(), control(right)->x()) << left << " / " << right;
    // With the panel 214 high, the label's last row may be at most 212, above the bevel's bottom
    // row.
    EXPECT_LE(form->Label16->geometry().bottom(), form->Panel1->height() - 2);

    // Only the distance label may change its geometry.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (widget != distance) {
            EXPECT_EQ(widget->geometry(), before[widget]) << widget->objectName().toStdString();
        }
    }
}

} // namespace
