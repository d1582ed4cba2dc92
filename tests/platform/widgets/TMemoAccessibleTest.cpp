/*
 * Checks that TMemo's accessibility interface reads, moves the caret, edits and notifies as Qt's
 * own editors do. Where Qt's rules are compared, a QLineEdit or QPlainTextEdit given the same text
 * is the reference. The fixture shows a memo of fixed font and size and fetches its accessible and
 * text interfaces. Each test edits the memo through its own calls, such as ReplaceSel and
 * setSelection, and then reads those interfaces. Notification tests use Listening to install a
 * global handler that records the memo's text and caret events into heard, then call Settle to
 * wait for them. Listening must be made after any edits that are not meant to be heard.
 */
#include "platform/widgets/TMemo.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <vector>

namespace {

// One frame's line of the hex log, as the decoder inserts it.
const QString FrameLine = QStringLiteral("5A 5A 15 03 04 D2 05 A7 \r\n");

// Hex text of a stream that never completes a line.
QString Groups(int first, int count)
{
    // Each group is two hex digits and a space for (i * 37) & 0xFF, with no line break, so the
    // text stays one line however long. Groups(0, 2) gives "00 25 ", and Groups(0, 60) gives 180
    // characters, which the tests below expect to wrap.
    QString text;
    for (int i = first; i < first + count; ++i)
        text += QString::asprintf("%02X ", (i * 37) & 0xFF);
    return text;
}

// What the update handler heard about the memo.
struct Heard {
    // For text events, position is where the change lies; for caret and selection events it is the
    // cursor position. The selection bounds stay -1 for every event but a selection change, so
    // expected entries given with four values compare equal on them.
    QAccessible::Event type;
    int position;
    QString inserted;
    QString removed;
    int selectionStart = -1;
    int selectionEnd = -1;
};

// These live at file scope because the update handler is a plain function pointer with no place
// for state; Listening sets and clears them.
std::vector<Heard> heard;
QObject* heardFrom = nullptr;

// Only events from heardFrom and of the five text and caret types are kept, each cast to the event
// class of its type; any other event returns before reaching heard.
void Record(QAccessibleEvent* event)
{
    if (event->object() != heardFrom)
        return;
    Heard h{event->type(), -1, {}, {}};
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        h.position = e->changePosition();
        h.inserted = e->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        h.position = e->changePosition();
        h.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        h.position = e->changePosition();
        h.inserted = e->textInserted();
        h.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextCaretMoved:
        h.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        h.position = e->cursorPosition();
        h.selectionStart = e->selectionStart();
        h.selectionEnd = e->selectionEnd();
        break;
    }
    default:
        return;
    }
    heard.push_back(h);
}

// Qt's own switch that a screen reader's bridge throws, and a handler that
// hears what the memo tells; both as they were afterwards.
class Listening {
public:
    // What was heard before is cleared before the handler goes in, so each Listening records only
    // events that come after it is made.
    Listening(QObject* memo, bool active)
    {
        heard.clear();
        heardFrom = memo;
        previous_ = QAccessible::installUpdateHandler(Record);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(active);
    }
    ~Listening()
    {
        // Accessibility is switched off before the previous handler is restored, and the memo is
        // forgotten, so events after the test are not recorded.
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        QAccessible::installUpdateHandler(previous_);
        heardFrom = nullptr;
    }

private:
    QAccessible::UpdateHandler previous_;
};

// Waits, with a limit, until the memo has told what is pending, and a little
// longer to hear anything it told too much.
void Settle()
{
    // This fails if nothing arrives within 2000 ms. The further 150 ms lets any extra notice
    // arrive, so tests that check heard.size() catch notices beyond those expected.
    EXPECT_TRUE(QTest::qWaitFor([] { return !heard.empty(); }, 2000)) << "something is told";
    QTest::qWait(150);
}

} // namespace

// The window's hex log, shown as the window shows it.
class TMemoAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed pixel size and widget size, with the vertical scroll bar always shown, keep the
        // viewport's width the same whether or not the text overflows, so rows wrap at the same
        // places as tests add text. A fatal failure here stops the test before its body uses a
        // null interface.
        QFont font = memo.font();
        font.setPixelSize(16);
        memo.setFont(font);
        memo.resize(633, 177);
        memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo.show();
        access = QAccessible::queryAccessibleInterface(&memo);
        ASSERT_NE(access, nullptr);
        text = access->textInterface();
        ASSERT_NE(text, nullptr);
    }

    // The fixture makes a new memo for each test, and the text test below expects it to start with
    // no characters.
    TMemo memo;
    QAccessibleInterface* access = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

TEST_F(TMemoAccessibleTest, IsAnEditableMultiLineTextThatTakesTheFocus)
{
    EXPECT_EQ(access->object(), &memo);
    EXPECT_EQ(access->role(), QAccessible::EditableText);
    const QAccessible::State state = access->state();
    EXPECT_TRUE(state.editable);
    EXPECT_TRUE(state.multiLine);
    EXPECT_TRUE(state.focusable);
    EXPECT_FALSE(state.readOnly);
    EXPECT_NE(access->editableTextInterface(), nullptr);

    // The window must be active before setFocus gives the memo focus, so the wait comes first.
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    EXPECT_TRUE(access->state().focused);
}

TEST_F(TMemoAccessibleTest, TextCountsALineBreakAsOneCharacterLikeThePositions)
{
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_EQ(text->text(0, 0), "");

    // ReplaceSel stores each "\r\n" as one "\n". A frame line takes 24 characters and its break 1,
    // so the log holds 25 + 25 + 6 = 56 characters.
    memo.ReplaceSel(FrameLine);
    memo.ReplaceSel(FrameLine);
    memo.ReplaceSel("5A 5A ");
    const QString log = "5A 5A 15 03 04 D2 05 A7 \n5A 5A 15 03 04 D2 05 A7 \n5A 5A ";
    ASSERT_EQ(memo.Text(), log);
    EXPECT_EQ(text->characterCount(), log.size());
    EXPECT_EQ(text->cursorPosition(), memo.position());
    EXPECT_EQ(access->text(QAccessible::Value), log);

    struct Case {
        int from;
        int to;
        QString expected;
    };
    // Offsets count those characters: 21 to 27 spans "A7 ", the break at 24 and the "5A" of the
    // next line.
    const Case cases[] = {
        {0, int(log.size()), log},
        {21, 27, "A7 \n5A"},
        {24, 25, "\n"},
        {50, 56, "5A 5A "},
        {50, -1, "5A 5A "}, // to the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(text->text(c.from, c.to), c.expected);
    }
}

TEST_F(TMemoAccessibleTest, CaretAndSelectionFollowTheMemosEdits)
{
    // Two frame lines give 50 characters, and each case acts on what the one before left, so order
    // matters. The selection 25..30 replaced by "AA" leaves the caret at 27; undo brings back the
    // five characters with the caret at 30; Shift+Left from there selects 29..30.
    memo.ReplaceSel(FrameLine + FrameLine);
    const int size = text->characterCount();
    ASSERT_EQ(size, 50);

    struct Case {
        const char* name;
        std::function<void()> act;
        int caret;
        int selectionStart; // -1 for none
        int selectionEnd;
    };
    const Case cases[] = {
        {"after an insertion", [&] { memo.ReplaceSel("7F "); }, size + 3, -1, -1},
        {"selected backwards", [&] { memo.setSelection(30, 25); }, 25, 25, 30},
        {"the selection replaced", [&] { memo.ReplaceSel("AA"); }, 27, -1, -1},
        {"undone", [&] { memo.undo(); }, 30, -1, -1},
        {"Shift+Left selects", [&] { QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier); }, 29, 29, 30},
        {"Left ends it", [&] { QTest::keyClick(&memo, Qt::Key_Left); }, 29, -1, -1},
        {"cleared", [&] { memo.clear(); }, 0, -1, -1},
    };
    memo.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(text->cursorPosition(), c.caret);
        EXPECT_EQ(text->selectionCount(), c.selectionStart < 0 ? 0 : 1);
        if (c.selectionStart >= 0) {
            int start = -1;
            int end = -1;
            // A selection is expected with start below end whatever its direction, as the backward
            // case 30 to 25 shows.
            text->selection(0, &start, &end);
            EXPECT_EQ(start, c.selectionStart);
            EXPECT_EQ(end, c.selectionEnd);
        }
    }

    // And the other way: the screen reader moves the caret and selects.
    memo.ReplaceSel(FrameLine);
    // After clear and one frame line the text is 25 characters, and offsets 3 to 8 select "5A 15".
    text->setCursorPosition(9);
    EXPECT_EQ(memo.position(), 9);
    EXPECT_FALSE(memo.hasSelection());
    text->setSelection(0, 3, 8);
    EXPECT_EQ(memo.selectedText(), "5A 15");
    text->removeSelection(0);
    EXPECT_FALSE(memo.hasSelection());
}

TEST_F(TMemoAccessibleTest, ReadsByCharacterAndWordAsQtReadsAWholeText)
{
    // Short frame lines, a line that wraps, and the stream's last bytes.
    memo.ReplaceSel(FrameLine + FrameLine + Groups(0, 60) + "\r\n" + Groups(60, 7) + u"测距 ok."_qs);
    ASSERT_GT(memo.rowCount(), 4) << "a line wraps";
    // A line edit answers with Qt's rules over its whole text.
    QLineEdit whole(memo.Text());
    // The line edit holds the same text and answers every character and word read by Qt's rules;
    // the assert below checks that it kept the line breaks.
    QAccessibleTextInterface* expected = QAccessible::queryAccessibleInterface(&whole)->textInterface();
    ASSERT_EQ(expected->text(0, expected->characterCount()), memo.Text());

    const struct {
        const char* name;
        QAccessible::TextBoundaryType type;
    } boundaries[] = {
        {"character", QAccessible::CharBoundary},
        {"word", QAccessible::WordBoundary},
    };
    using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    const struct {
        const char* name;
        Query query;
    } queries[] = {
        {"before", &QAccessibleTextInterface::textBeforeOffset},
        {"at", &QAccessibleTextInterface::textAtOffset},
        {"after", &QAccessibleTextInterface::textAfterOffset},
    };
    for (const auto& boundary : boundaries) {
        for (const auto& query : queries) {
            // Offsets run up to and including characterCount, the position after the last
            // character.
            for (int offset = 0; offset <= text->characterCount(); ++offset) {
                SCOPED_TRACE(std::string(boundary.name) + " " + query.name + " " + std::to_string(offset));
                // Both sides start their bounds at -2, so a bound that one side sets and the other
                // leaves unset shows as a mismatch.
                int start = -2;
                int end = -2;
                int expectedStart = -2;
                int expectedEnd = -2;
                // query is a member pointer, so the same before, at or after call runs on both
                // interfaces.
                const QString got = (text->*query.query)(offset, boundary.type, &start, &end);
                const QString want = (expected->*query.query)(offset, boundary.type, &expectedStart, &expectedEnd);
                ASSERT_EQ(got.toStdString(), want.toStdString());
                ASSERT_EQ(start, expectedStart);
                ASSERT_EQ(end, expectedEnd);
            }
            // -1 stands for the length.
            int start = -2;
            int end = -2;
            int lengthStart = -2;
            int lengthEnd = -2;
            EXPECT_EQ((text->*query.query)(-1, boundary.type, &start, &end),
                      (text->*query.query)(text->characterCount(), boundary.type, &lengthStart, &lengthEnd));
            EXPECT_EQ(start, lengthStart);
            EXPECT_EQ(end, lengthEnd);
        }
    }
}

TEST_F(TMemoAccessibleTest, ReadsByLineTheRowsItShows)
{
    memo.ReplaceSel(FrameLine + Groups(0, 60) + "\r\n" + Groups(60, 7));
    const QString log = memo.Text();
    // Each row with the line break that ends it, if one does.
    QStringList rows;
    // For the frame line, rowText gives 24 characters and log[24] is the break, so the row is 25
    // long and the next row starts at 25. A row that ends by wrapping gets nothing added, and the
    // next row starts right after it.
    QList<int> starts;
    for (qsizetype row = 0, at = 0; row < memo.rowCount(); ++row) {
        starts += int(at);
        QString shown = memo.rowText(row);
        at += shown.size();
        if (at < log.size() && log[at] == u'\n') {
            shown += u'\n';
            ++at;
        }
        rows += shown;
    }
    ASSERT_GT(rows.size(), 3);
    // Joined, the rows must give back the whole log, so no character is lost or counted twice
    // between rows.
    ASSERT_EQ(rows.join(QString()), log);
    for (int row = 0; row < rows.size(); ++row) {
        for (int offset = starts[row]; offset < starts[row] + rows[row].size(); ++offset) {
            SCOPED_TRACE(offset);
            int start = -1;
            int end = -1;
            // Every offset inside a row must read that row and its bounds; before and after read
            // the neighbouring rows, or nothing beyond the first and last.
            ASSERT_EQ(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), rows[row]);
            ASSERT_EQ(start, starts[row]);
            ASSERT_EQ(end, starts[row] + rows[row].size());
            ASSERT_EQ(text->textBeforeOffset(offset, QAccessible::LineBoundary, &start, &end),
                      row > 0 ? rows[row - 1] : QString());
            ASSERT_EQ(text->textAfterOffset(offset, QAccessible::LineBoundary, &start, &end),
                      row + 1 < rows.size() ? rows[row + 1] : QString());
        }
    }
    int start = -1;
    int end = -1;
    EXPECT_EQ(text->textAtOffset(int(log.size()), QAccessible::LineBoundary, &start, &end), rows.last())
        << "the caret at the end is on the last row";
}

TEST_F(TMemoAccessibleTest, ReadsByParagraphAndSentenceUpToEachLineBreak)
{
    const QString wrapped = Groups(0, 60);
    memo.ReplaceSel(FrameLine + wrapped + "\r\n" + "7F ");
    ASSERT_GT(memo.rowCount(), 3) << "the middle line wraps";
    // third is where the last line starts: 25 for the frame line, 180 for the sixty groups and 1
    // for their break, so 206.
    const int third = 25 + int(wrapped.size()) + 1;
    struct Case {
        const char* name;
        int offset;
        QString before;
        QString at;
        QString after;
    };
    // Both boundaries must end at a line break, which is included, not at a wrapped row. third - 5
    // lies on the wrapped line's last row yet reads the whole line, and the last line has no
    // break, so it ends at the text's end.
    const Case cases[] = {
        {"first line", 3, "", "5A 5A 15 03 04 D2 05 A7 \n", wrapped + "\n"},
        {"a wrapped line, on its last row", third - 5, "5A 5A 15 03 04 D2 05 A7 \n", wrapped + "\n", "7F "},
        {"the last line", third + 1, wrapped + "\n", "7F ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (QAccessible::TextBoundaryType type : {QAccessible::ParagraphBoundary, QAccessible::SentenceBoundary}) {
            int start = -1;
            int end = -1;
            EXPECT_EQ(text->textBeforeOffset(c.offset, type, &start, &end), c.before);
            EXPECT_EQ(text->textAtOffset(c.offset, type, &start, &end), c.at);
            // The bounds from the at read must cover exactly the text it returned.
            EXPECT_EQ(text->text(start, end), c.at);
            EXPECT_EQ(text->textAfterOffset(c.offset, type, &start, &end), c.after);
        }
    }
}

TEST_F(TMemoAccessibleTest, CharacterBoxesAreWhereTheMemoShowsThem)
{
    memo.ReplaceSel(FrameLine + Groups(0, 60));
    // Pending events are processed so the layout is done before boxes are asked for. Boxes are
    // compared with the viewport mapped to global, so they are in screen coordinates.
    QApplication::processEvents();
    const QRect shown(memo.viewport()->mapToGlobal(QPoint(0, 0)), memo.viewport()->size());
    // Offset 25 starts the second line, and 80 and 140 lie in the long groups line.
    for (int offset : {0, 7, 23, 25, 80, 140}) {
        SCOPED_TRACE(offset);
        const QRect box = text->characterRect(offset);
        ASSERT_TRUE(shown.contains(box.center())) << "on the shown rows";
        // A point a quarter width left of a box's centre lies in its left half and must map back
        // to the same offset.
        EXPECT_EQ(text->offsetAtPoint(box.center() - QPoint(box.width() / 4, 0)), offset);
    }
    EXPECT_LT(text->characterRect(0).left(), text->characterRect(1).left());
    EXPECT_LT(text->characterRect(0).top(), text->characterRect(25).top()) << "the second line lies below";
    EXPECT_EQ(text->offsetAtPoint(shown.topLeft() - QPoint(5, 5)), -1) << "outside the memo";
}

// A screen reader edits with a cursor of its own, as in Qt's editors: the
// operator's caret and selection stay where they were, moved along with the
// text around them, and undo takes the edit back.
TEST_F(TMemoAccessibleTest, EditsThroughTheInterfaceLeaveTheCaretAsQtsEditorsDo)
{
    QPlainTextEdit reference;
    QAccessibleInterface* referenceAccess = QAccessible::queryAccessibleInterface(&reference);
    QAccessibleEditableTextInterface* referenceEdit = referenceAccess->editableTextInterface();
    QAccessibleEditableTextInterface* edit = access->editableTextInterface();
    ASSERT_NE(referenceEdit, nullptr);
    // The log is 37 characters: the frame line with its break, 25, then four groups.
    const QString log = "5A 5A 15 03 04 D2 05 A7 \n5A 5A 15 03 ";
    enum Op { Insert, Delete, Replace };
    struct Case {
        const char* name;
        int anchor;
        int caret;
        Op op;
        int from;
        int to;
        QString text;
    };
    const Case cases[] = {
        {"insert before the selection", 6, 12, Insert, 3, 3, "7F "},
        {"insert at the selection's start", 6, 12, Insert, 6, 6, "7F "},
        {"insert inside the selection", 6, 12, Insert, 9, 9, "7F "},
        {"insert at the selection's end", 6, 12, Insert, 12, 12, "7F "},
        {"insert after the selection", 6, 12, Insert, 18, 18, "7F "},
        {"insert at a backward selection's ends", 12, 6, Insert, 6, 6, "7F "},
        {"insert at the caret", 9, 9, Insert, 9, 9, "7F "},
        {"insert after the caret", 9, 9, Insert, 30, 30, "7F "},
        {"insert a line break before the caret", 30, 30, Insert, 3, 3, "\r\n0A "},
        {"delete around the caret", 9, 9, Delete, 6, 12, ""},
        {"delete into the selection", 6, 12, Delete, 3, 9, ""},
        {"delete across the line break", 30, 30, Delete, 21, 27, ""},
        {"replace up to the caret", 9, 9, Replace, 6, 9, "B8 "},
        {"replace from the caret", 9, 9, Replace, 9, 12, "B8 "},
        {"replace the selection", 6, 12, Replace, 6, 12, "B8"},
        {"replace across the line break", 2, 2, Replace, 21, 27, "B8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts both editors afresh from the same log with the same anchor and caret.
        // The memo gets them through setSelection; the reference gets them through a cursor that
        // keeps its anchor.
        memo.setPlainText(log);
        memo.setSelection(c.anchor, c.caret);
        reference.setPlainText(log);
        QTextCursor cursor = reference.textCursor();
        cursor.setPosition(c.anchor);
        cursor.setPosition(c.caret, QTextCursor::KeepAnchor);
        reference.setTextCursor(cursor);
        // The same edit goes through each editable-text interface, the memo's first.
        for (QAccessibleEditableTextInterface* target : {edit, referenceEdit}) {
            if (c.op == Insert)
                target->insertText(c.from, c.text);
            else if (c.op == Delete)
                target->deleteText(c.from, c.to);
            else
                target->replaceText(c.from, c.to, c.text);
        }
        EXPECT_EQ(memo.Text(), reference.toPlainText());
        EXPECT_EQ(text->cursorPosition(), reference.textCursor().position());
        int start = -1;
        int end = -1;
        int expectedStart = -1;
        int expectedEnd = -1;
        text->selection(0, &start, &end);
        referenceAccess->textInterface()->selection(0, &expectedStart, &expectedEnd);
        EXPECT_EQ(text->selectionCount(), referenceAccess->textInterface()->selectionCount());
        EXPECT_EQ(start, expectedStart);
        EXPECT_EQ(end, expectedEnd);
        // One undo on the memo must restore the log exactly, so each edit made through the
        // interface is a single undo step.
        ASSERT_TRUE(memo.isUndoAvailable());
        memo.undo();
        EXPECT_EQ(memo.Text(), log) << "undo takes the edit back";
    }
}

TEST_F(TMemoAccessibleTest, NothingIsToldWhileNoScreenReaderListens)
{
    // With the switch off, a hundred frame lines and a selection must reach the handler as
    // nothing, even after 200 ms.
    Listening listening(&memo, false);
    for (int batch = 0; batch < 100; ++batch)
        memo.ReplaceSel(FrameLine);
    memo.setSelection(3, 9);
    QTest::qWait(200);
    EXPECT_TRUE(heard.empty());
}

TEST_F(TMemoAccessibleTest, AStreamIsToldAsOneInsertionAndOneCaretMove)
{
    // The first frame line is inserted before listening starts, so it is not heard and the stream
    // begins at offset 25.
    memo.ReplaceSel(FrameLine);
    Listening listening(&memo, true);
    QString burst;
    for (int batch = 0; batch < 500; ++batch) {
        // Every third batch is a whole frame line, and the rest are two groups of six characters.
        // burst collects them with "\r\n" as the memo stores it, "\n".
        const QString batchText = batch % 3 == 2 ? FrameLine : Groups(batch, 2);
        memo.ReplaceSel(batchText);
        memo.ScrollToBottom();
        burst += QString(batchText).replace("\r\n", "\n");
    }
    Settle();
    // All 500 batches, each scrolled to the bottom, must be told as exactly one insertion of the
    // whole burst at 25 and one caret move to the end.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].type, QAccessible::TextInserted);
    EXPECT_EQ(heard[0].position, 25);
    EXPECT_EQ(heard[0].inserted, burst);
    EXPECT_EQ(heard[1].type, QAccessible::TextCaretMoved);
    EXPECT_EQ(heard[1].position, text->characterCount());
}

TEST_F(TMemoAccessibleTest, EditsAreToldAsWhatChangedSinceTheLastNotice)
{
    const QString log = "5A 5A 15 03 04 D2 05 A7 \n";
    const int size = int(log.size());
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<Heard> expected;
    };
    // Removed text is expected as that many spaces, not the characters removed: replacing 6 to 8
    // removes "15" yet is told as "  ". Typing "7F 80" at 3 and then Backspace is told as the net
    // insertion "7F 8", with the caret at 7.
    const Case cases[] = {
        {"typed and partly deleted",
         [&] {
             memo.setSelection(3, 3);
             QTest::keyClicks(&memo, "7F 80");
             QTest::keyClick(&memo, Qt::Key_Backspace);
         },
         {{QAccessible::TextInserted, 3, "7F 8", ""}, {QAccessible::TextCaretMoved, 7, "", ""}}},
        {"a selection replaced",
         [&] {
             memo.setSelection(6, 8);
             memo.ReplaceSel("AA BB");
         },
         {{QAccessible::TextUpdated, 6, "AA BB", "  "}, {QAccessible::TextCaretMoved, 11, "", ""}}},
        {"deleted back over the line's end",
         [&] {
             // With anchor 25 and caret 21, Backspace removes "A7 \n", told as four characters
             // removed at 21.
             memo.setSelection(size, size - 4);
             QTest::keyClick(&memo, Qt::Key_Backspace);
         },
         {{QAccessible::TextRemoved, size - 4, "", "    "}, {QAccessible::TextCaretMoved, size - 4, "", ""}}},
        {"edits far apart, told one after the other",
         [&] {
             memo.setSelection(0, 0);
             memo.ReplaceSel("00 ");
             // After "00 " at 0 the text is 28 long, so size + 3 is its end. The two insertions
             // are told in order, then one caret move to 31.
             memo.setSelection(size + 3, size + 3);
             memo.ReplaceSel("FF ");
         },
         {{QAccessible::TextInserted, 0, "00 ", ""},
          {QAccessible::TextInserted, size + 3, "FF ", ""},
          {QAccessible::TextCaretMoved, size + 6, "", ""}}},
        {"cleared", [&] { memo.clear(); },
         {{QAccessible::TextRemoved, 0, "", QString(size, u' ')}, {QAccessible::TextCaretMoved, 0, "", ""}}},
        {"selected, caret and selection", [&] { memo.setSelection(9, 2); },
         {{QAccessible::TextCaretMoved, 2, "", ""}, {QAccessible::TextSelectionChanged, 2, "", "", 2, 9}}},
    };
    memo.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets to the 25-character log with the caret at its end before Listening is
        // made, so only what the case does is heard.
        memo.setPlainText(log);
        memo.setSelection(size, size);
        Listening listening(&memo, true);
        c.act();
        Settle();
        QStringList types;
        // Each notice's type, in hex, with its position and selection bounds, is gathered for the
        // message shown when the count differs.
        for (const Heard& h : heard)
            types += QString::number(h.type, 16) + QString::asprintf("(%d %d %d)", h.position, h.selectionStart, h.selectionEnd);
        ASSERT_EQ(heard.size(), c.expected.size()) << types.join(' ').toStdString();
        for (std::size_t i = 0; i < heard.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(heard[i].type, c.expected[i].type);
            EXPECT_EQ(heard[i].position, c.expected[i].position);
            EXPECT_EQ(heard[i].inserted, c.expected[i].inserted);
            EXPECT_EQ(heard[i].removed, c.expected[i].removed);
            EXPECT_EQ(heard[i].selectionStart, c.expected[i].selectionStart);
            EXPECT_EQ(heard[i].selectionEnd, c.expected[i].selectionEnd);
        }
    }
}
