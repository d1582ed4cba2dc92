// The editable combo box: auto-completion of typed text to an item, the change
// event after each edit and each choice, and what must not happen (Enter,
// leaving the field, items added from code, setting the index from code).

#include "platform/widgets/TComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Several items share their first characters, so completion must pick the first match in list
// order.
const QStringList kPresets{u"A5 45 EA"_s, u"A5 15 BA"_s, u"A5 25 CA"_s, u"A5 51 F6"_s, u"A5 52 F7"_s,
                           u"A5 53 F8"_s, u"A5 61 06"_s, u"A5 62 07"_s, u"A5 63 08"_s, u"A5 64 09"_s,
                           u"A5 AE 53"_s, u"A5 AF 54"_s, u"A5 A5 32 7C"_s, u"A5 A5 F0 3A"_s};

// Puts the box beside a second line edit in a shown, active window, so key clicks reach a focused
// box and focus can be moved off it.
class ComboBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = new TComboBox(&window);
        box->setGeometry(56, 20, 137, 28);
        other = new QLineEdit(&window);
        other->setGeometry(56, 60, 137, 28);
        box->addItems(kPresets);
        // Each Change() with the index the box has when it comes.
        QObject::connect(box, &TComboBox::Change, [this] { changes.push_back(box->ItemIndex()); });
        window.show();
        QApplication::setActiveWindow(&window);
        // Key clicks need the window active; waiting here makes the test fail at once rather than
        // later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }

    // Text, selection and caret live in the combo box's line edit, so they are read from it.
    QLineEdit* edit() const { return box->lineEdit(); }
    void type(const QString& text) { QTest::keyClicks(edit(), text); }

    QWidget window;
    TComboBox* box = nullptr;
    QLineEdit* other = nullptr;
    std::vector<int> changes;
};

TEST_F(ComboBox, ItemsAddedToAnEmptyBoxSelectNothing)
{
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->currentText(), u""_s);
    EXPECT_TRUE(changes.empty());

    // The text was set by hand with no items, and the second Clear must empty that text as well as
    // the item list.
    box->Clear();
    box->setEditText(u"COM2"_s);
    box->Clear();
    EXPECT_EQ(box->count(), 0);
    EXPECT_EQ(box->currentText(), u""_s) << "Clear empties the text as well";
}

TEST_F(ComboBox, TypedCharacterCompletesToTheFirstItemThatBeginsWithIt)
{
    type(u"a"_s);
    // The typed lower-case letter stays as typed, and only the rest comes from the item. The rest
    // is selected, so further typing replaces it.
    EXPECT_EQ(box->currentText(), u"a5 45 EA"_s) << "the typed character, then the rest of the item";
    EXPECT_EQ(edit()->selectedText(), u"5 45 EA"_s);
    EXPECT_EQ(edit()->cursorPosition(), 8);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(changes, std::vector<int>{0});

    // Typing on over the selected rest keeps matching the same item: no change.
    type(u"5 4"_s);
    EXPECT_EQ(box->currentText(), u"a5 45 EA"_s);
    EXPECT_EQ(edit()->selectedText(), u"5 EA"_s);
    EXPECT_EQ(changes, std::vector<int>{0});

    // Another item is matched: a change with its index.
    edit()->setSelection(3, 5);
    type(u"6"_s);
    EXPECT_EQ(box->currentText(), u"a5 61 06"_s);
    EXPECT_EQ(edit()->selectedText(), u"1 06"_s);
    EXPECT_EQ((changes), (std::vector<int>{0, 6}));
}

TEST_F(ComboBox, LookupIgnoresCaseAndUsesTheTextBeforeTheSelection)
{
    const struct {
        QString text;
        int selectionStart; // -1: nothing selected, caret at the end
        QString typed;
        QString shown;
        int index;
    } cases[] = {
        {u""_s, -1, u"A5 A"_s, u"A5 AE 53"_s, 10},
        {u""_s, -1, u"a5 af"_s, u"a5 af 54"_s, 11},
        {u""_s, -1, u"a5 a5 f"_s, u"a5 a5 f0 3A"_s, 13},
        {u"A5 45 EA"_s, 3, u"2"_s, u"A5 25 CA"_s, 2},
        {u"A5 45 EA"_s, 0, u"A"_s, u"A5 45 EA"_s, 0},
        {u"xyz"_s, 0, u"a"_s, u"a5 45 EA"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Reset to no item before each case, so the index checked comes from the lookup alone.
        box->SetItemIndex(-1);
        box->setEditText(c.text);
        if (c.selectionStart >= 0)
            edit()->setSelection(c.selectionStart, c.text.size() - c.selectionStart);
        else
            edit()->end(false);
        type(c.typed);
        EXPECT_EQ(box->currentText(), c.shown);
        EXPECT_EQ(box->ItemIndex(), c.index);
        // Whatever was completed stays selected from the caret to the end.
        EXPECT_EQ(edit()->selectedText(), c.shown.mid(edit()->selectionStart()));
    }
}

TEST_F(ComboBox, WithNothingSelectedTheWholeTextIsLookedUpWhereverTheCaretIs)
{
    box->setEditText(u"A5 4"_s);
    edit()->setCursorPosition(1);
    type(u"5"_s);
    EXPECT_EQ(box->currentText(), u"A5 45 EA"_s);
    EXPECT_EQ(box->ItemIndex(), 0);
    EXPECT_EQ(changes, std::vector<int>{0});
}

TEST_F(ComboBox, AnyOtherEditLeavesNoItemSelectedAndKeepsTheText)
{
    box->SetItemIndex(3);
    ASSERT_EQ(box->currentText(), u"A5 51 F6"_s);
    ASSERT_TRUE(changes.empty()) << "setting the index from code is no change";

    // A further digit at the end begins no item.
    edit()->end(false);
    type(u"7"_s);
    EXPECT_EQ(box->currentText(), u"A5 51 F67"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(edit()->cursorPosition(), 9);
    EXPECT_EQ(changes, std::vector<int>{-1});

    // Deleting, pasting and typing over a selection are edits as well.
    box->SetItemIndex(0);
    changes.clear();
    edit()->end(false);
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), u"A5 45 E"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(edit()->cursorPosition(), 7);
    edit()->setCursorPosition(0);
    QTest::keyClick(edit(), Qt::Key_Delete);
    EXPECT_EQ(box->currentText(), u"5 45 E"_s);
    QApplication::clipboard()->setText(u"FF"_s);
    edit()->end(false);
    QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), u"5 45 EFF"_s);
    edit()->selectAll();
    type(u"x"_s);
    EXPECT_EQ(box->currentText(), u"x"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    // Backspace, Delete, paste and typing over a selection each signal one change with index -1,
    // even when the index is already -1.
    EXPECT_EQ((changes), (std::vector<int>{-1, -1, -1, -1}));

    // A completed text that is typed over: no item any more.
    box->setEditText(u""_s);
    changes.clear();
    type(u"a"_s);
    edit()->end(false);
    type(u"x"_s);
    EXPECT_EQ(box->currentText(), u"a5 45 EAx"_s);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ((changes), (std::vector<int>{0, -1}));
}

TEST_F(ComboBox, ChoiceFromTheListIsAChangeWithItsIndex)
{
    box->SetItemIndex(4);
    // Down moves from item 4 to item 5, and that counts as a choice.
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(box->currentText(), u"A5 53 F8"_s);
    EXPECT_EQ(changes, std::vector<int>{5});

    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Clicking the centre of row 7 in the shown list chooses item 7.
    const QRect row = list->visualRect(list->model()->index(7, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(box->currentText(), u"A5 62 07"_s);
    EXPECT_EQ(box->ItemIndex(), 7);
    EXPECT_EQ((changes), (std::vector<int>{5, 7}));
}

TEST_F(ComboBox, EnterEscapeAndLeavingTheFieldChooseNothing)
{
    // Typed back to an item's text, which leaves no item selected.
    type(u"A"_s);
    edit()->end(false);
    type(u"x"_s);
    QTest::keyClick(edit(), Qt::Key_Backspace);
    ASSERT_EQ(box->currentText(), u"A5 45 EA"_s);
    ASSERT_EQ(box->ItemIndex(), -1);
    changes.clear();
    // Return, Enter and Escape, then moving focus away, must neither select the item matching the
    // text nor insert the text as a new item.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(edit(), key);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->currentText(), u"A5 45 EA"_s);
    EXPECT_EQ(box->count(), kPresets.size()) << "nothing is inserted";
    EXPECT_TRUE(changes.empty());
}

TEST_F(ComboBox, AcceptsTextOfAnyLength)
{
    // 4000 repeats give 40000 characters, beyond QLineEdit's default maximum length of 32767; the
    // paste and the further character must both come through whole.
    const QString digits = u"1234567890"_s.repeated(4000);
    box->setEditText(u""_s);
    QApplication::clipboard()->setText(digits);
    QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), digits);
    type(u"5"_s);
    EXPECT_EQ(box->currentText().size(), digits.size() + 1);
}

} // namespace
