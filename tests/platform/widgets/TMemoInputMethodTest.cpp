/*
 * Checks that a TMemo answers an input method as a QPlainTextEdit of the same font and size does.
 * Each test gives both editors the same text and selection through SetText and Select, sends each
 * the same pre-edit and commit events through SendBoth, and then compares them. The comparisons
 * cover text, caret, selection, undo, every input method query, and grabbed images of their
 * viewports. rowHeight is taken when the text is set and stands for the height the memo's caret
 * rectangle must keep. A batch that arrives mid-composition is checked against a fresh memo, and
 * the last test watches QInputMethod hear of each caret move.
 */
#include "platform/widgets/TMemo.h"
#include "tests/platform/widgets/AsTheLog.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <ostream>

// gtest finds these by name to print failed comparisons of rectangles and strings readably; a
// rectangle shows as its corner, then width x height.
void PrintTo(const QRectF& rect, std::ostream* out)
{
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}

// Shown as UTF-8, so the Chinese characters in these tests read as themselves.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}

namespace {

// One event of an input method, sent alike to each editor.
struct Ime {
    QString preedit;
    // Formats over parts of the pre-edit and where its caret goes; empty means plain text with no
    // caret set.
    QList<QInputMethodEvent::Attribute> attributes{};
    QString commit{};
    // Counted from the caret, negative before it: -2 with a length of 2 replaces the two
    // characters before the caret.
    int replaceFrom = 0;
    int replaceLength = 0;
};

// One event carries both the pre-edit and the commit; an Ime with no pre-edit and no commit ends a
// composition without adding text. The event is delivered at once, so the editor has handled it
// when this returns.
void Send(QWidget* editor, const Ime& ime)
{
    QInputMethodEvent event(ime.preedit, ime.attributes);
    event.setCommitString(ime.commit, ime.replaceFrom, ime.replaceLength);
    QApplication::sendEvent(editor, &event);
}

// A default QColor is invalid, so a background is set only when one is given.
QTextCharFormat Underlined(QColor background = {})
{
    QTextCharFormat format;
    format.setFontUnderline(true);
    if (background.isValid())
        format.setBackground(background);
    return format;
}

QVariant Query(const QWidget& editor, Qt::InputMethodQuery query)
{
    return editor.inputMethodQuery(query);
}

} // namespace

// The log and a plain editor of the same font and size, given the same
// events of an input method.
class TMemoInputMethodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowAsTheLog(memo);
        ShowAsTheLog(reference);
    }

    // Both editors get the same text first, so the same anchor and caret mean the same places in
    // each.
    void SetText(const QString& text, int anchor, int caret)
    {
        memo.setPlainText(text);
        reference.setPlainText(text);
        Select(anchor, caret);
        // Taken here, before any Chinese characters are in the text, because the plain editor's
        // rows grow taller with them while the memo's do not.
        rowHeight = Query(reference, Qt::ImCursorRectangle).toRectF().height();
    }

    void Select(int anchor, int caret)
    {
        // The first setPosition moves the anchor and the second keeps it, so an anchor after the
        // caret gives a backward selection, as Select(6, 3) and Select(1500, 20) need.
        memo.setSelection(anchor, caret);
        QTextCursor cursor = reference.textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(caret, QTextCursor::KeepAnchor);
        reference.setTextCursor(cursor);
    }

    void SendBoth(const Ime& ime)
    {
        Send(&memo, ime);
        Send(&reference, ime);
    }

    // Text, caret, selection and every answer to an input method as the
    // plain editor's.
    void ExpectAsReference()
    {
        EXPECT_EQ(memo.Text(), reference.toPlainText());
        EXPECT_EQ(memo.position(), reference.textCursor().position());
        // A QTextCursor joins blocks in selected text with U+2029, where the memo uses a line
        // feed.
        EXPECT_EQ(memo.selectedText(), reference.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
        EXPECT_EQ(memo.isUndoAvailable(), reference.document()->isUndoAvailable());
        // The value a screen reader gets must be the committed text alone, while a pre-edit shows.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&memo)->text(QAccessible::Value), memo.Text())
            << "a screen reader reads no pre-edit";
        // The plain editor answers in its viewport's coordinates; an input
        // method places its window in the widget's. The log's rows are all
        // of one height, where the editor's grow with a taller face that
        // Chinese characters take.
        const QRectF caret = Query(memo, Qt::ImCursorRectangle).toRectF();
        // Shifted by the viewport's offset so both rectangles are in the widget's coordinates.
        const QRectF expected = Query(reference, Qt::ImCursorRectangle).toRectF().translated(reference.viewport()->pos());
        EXPECT_EQ(caret.topLeft(), expected.topLeft());
        EXPECT_EQ(caret.width(), expected.width());
        EXPECT_EQ(caret.height(), rowHeight);
        const struct {
            const char* name;
            Qt::InputMethodQuery query;
        } queries[] = {
            {"surrounding text", Qt::ImSurroundingText},
            {"cursor position", Qt::ImCursorPosition},
            {"anchor position", Qt::ImAnchorPosition},
            {"absolute position", Qt::ImAbsolutePosition},
            {"current selection", Qt::ImCurrentSelection},
            {"text before the cursor", Qt::ImTextBeforeCursor},
            {"text after the cursor", Qt::ImTextAfterCursor},
            {"hints", Qt::ImHints},
            {"maximum length", Qt::ImMaximumTextLength},
            {"enabled", Qt::ImEnabled},
            {"read-only", Qt::ImReadOnly},
        };
        // Each answer is compared as a QVariant, so its type must match as well as its value.
        for (const auto& q : queries)
            EXPECT_EQ(Query(memo, q.query), Query(reference, q.query)) << q.name;
    }

    TMemo memo;
    QPlainTextEdit reference;
    // Of a row of the plain editor's without Chinese characters.
    qreal rowHeight = 0;
};

TEST_F(TMemoInputMethodTest, ComposesCommitsAndAnswersAsThePlainEditorDoes)
{
    // The caret at 17 sits after "44 55" on the second line, twelve characters in being the first
    // line and its break.
    SetText("00 11 22 33\n44 55 66 77\n88 99", 17, 17);
    const QString line = "5A 5A 15 03 04 D2 05 A7 ";
    QString longLines;
    // Sixty lines of two 24-character groups and a break, 49 characters each and 2940 in all, so
    // that the text wraps and scrolls well past the view.
    for (int i = 0; i < 60; ++i)
        longLines += line + line + "\n";
    using Attribute = QInputMethodEvent::Attribute;
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"a pre-edit with formats and its caret inside",
         [&] {
             // Two underlined letters, a gap, then three underlined on yellow, with a visible
             // caret after "ni".
             SendBoth({"ni hao",
                       {Attribute(QInputMethodEvent::TextFormat, 0, 2, Underlined()),
                        Attribute(QInputMethodEvent::TextFormat, 3, 3, Underlined(Qt::yellow)),
                        Attribute(QInputMethodEvent::Cursor, 2, 1)}});
         }},
        {"the pre-edit changed, its caret hidden",
         [&] { SendBoth({u"你好"_qs, {Attribute(QInputMethodEvent::Cursor, 1, 0)}}); }},
        {"only the caret in it moved", [&] { SendBoth({u"你好"_qs, {Attribute(QInputMethodEvent::Cursor, 2, 1)}}); }},
        {"committed", [&] { SendBoth({{}, {}, u"你好"_qs}); }},
        {"committed in place of characters before the caret", [&] { SendBoth({{}, {}, u"吗"_qs, -2, 2}); }},
        {"committed in place of characters after the caret", [&] { SendBoth({{}, {}, "X", 1, 2}); }},
        {"a character before the caret deleted", [&] { SendBoth({{}, {}, {}, -1, 1}); }},
        {"a pre-edit takes the selection's place",
         [&] {
             // The selection from 8 to 14 crosses the first line's break at 11.
             Select(8, 14);
             SendBoth({"pp", {}});
         }},
        {"the pre-edit ended", [&] { SendBoth({}); }},
        {"a commit replaces the selection and the character before it",
         [&] {
             Select(3, 6);
             SendBoth({{}, {}, "Q", -1, 1});
         }},
        {"a commit replaces the selection and characters after it",
         [&] {
             Select(6, 3);
             SendBoth({{}, {}, "R", 2, 3});
         }},
        {"a selection set in the caret's line", [&] { SendBoth({{}, {Attribute(QInputMethodEvent::Selection, 1, 3)}}); }},
        {"and backwards", [&] { SendBoth({{}, {Attribute(QInputMethodEvent::Selection, 4, -3)}}); }},
        {"a commit with a line break", [&] { SendBoth({{}, {}, "a\nb"}); }},
        {"a click ends a pre-edit",
         [&] {
             SendBoth({"zz", {}});
             // The same point in each viewport; with a pre-edit open, both must commit or drop it
             // alike.
             for (QAbstractScrollArea* edit : {static_cast<QAbstractScrollArea*>(&memo), static_cast<QAbstractScrollArea*>(&reference)})
                 QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(60, 10));
         }},
        {"a pre-edit at the caret on the second row of many lines",
         [&] {
             // The memo takes batches through ReplaceSel and the plain editor through
             // insertPlainText, each at its caret.
             memo.ReplaceSel(longLines);
             reference.insertPlainText(longLines);
             Select(30, 30);
             SendBoth({"abc", {Attribute(QInputMethodEvent::Cursor, 1, 1)}});
         }},
        {"a selection over lines",
         [&] {
             // The empty event first ends the open pre-edit, so only the selection differs from
             // the step before.
             SendBoth({});
             Select(1500, 20);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        ExpectAsReference();
    }
}

// The pre-edit shows at the caret, in the attributes it comes with, and the
// caret in it where the input method puts it, as the plain editor shows them.
TEST_F(TMemoInputMethodTest, ShowsThePreeditAsThePlainEditorDoes)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reference));
    const int flashTime = QApplication::cursorFlashTime();
    // A flash time of 0 keeps the caret from blinking, so a grab never catches it hidden.
    QApplication::setCursorFlashTime(0);
    SetText("00 11 22 33\n44 55 66 77 WAVE To\n88 99", 27, 27);
    QTextCharFormat coloured;
    coloured.setForeground(Qt::red);
    using Attribute = QInputMethodEvent::Attribute;
    const struct {
        const char* name;
        Ime ime;
    } cases[] = {
        {"formats and the caret inside",
         {"ni hao",
          {Attribute(QInputMethodEvent::TextFormat, 0, 2, Underlined()),
           Attribute(QInputMethodEvent::TextFormat, 3, 2, Underlined(Qt::yellow)),
           Attribute(QInputMethodEvent::Cursor, 1, 1)}}},
        {"a format on part, the caret at the end", {"nihao", {Attribute(QInputMethodEvent::TextFormat, 2, 2, coloured)}}},
        {"the caret hidden", {"ni", {Attribute(QInputMethodEvent::Cursor, 1, 0)}}},
        {"no attributes, between letters set closer", {"AVAT", {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without focus neither draws a caret, so the first comparison is of the pre-edit alone.
        // The empty event ends the memo's last pre-edit, so 'before' shows the text without one.
        memo.clearFocus();
        reference.clearFocus();
        Send(&memo, {});
        const QImage before = memo.viewport()->grab().toImage();
        SendBoth(c.ime);
        const QImage shown = memo.viewport()->grab().toImage();
        EXPECT_NE(shown, before) << "the pre-edit shows";
        EXPECT_EQ(shown, reference.viewport()->grab().toImage());

        // With the caret, each editor having the focus in turn.
        memo.activateWindow();
        // A caret shows only in the active window's focused widget, so each editor is grabbed
        // while it has both.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
        memo.setFocus();
        const QImage memoWithCaret = memo.viewport()->grab().toImage();
        reference.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&reference));
        reference.setFocus();
        EXPECT_EQ(memoWithCaret, reference.viewport()->grab().toImage());
    }
    // The flash time is restored, as it is shared by the whole application.
    QApplication::setCursorFlashTime(flashTime);
}

// A batch that arrives while the operator composes lands at the caret, as it
// does in the plain editor; the pre-edit stays, shown at the caret after the
// batch, where its commit lands.
TEST_F(TMemoInputMethodTest, BatchWhileComposingKeepsBoth)
{
    // The caret at 13 is the text's end.
    SetText("00 11 \n22 33 ", 13, 13);
    using Attribute = QInputMethodEvent::Attribute;
    const Ime composing{u"测"_qs, {Attribute(QInputMethodEvent::TextFormat, 0, 1, Underlined()),
                                    Attribute(QInputMethodEvent::Cursor, 1, 1)}};
    SendBoth(composing);
    // The memo turns the batch's CR LF into one line feed, so the plain editor is given a bare
    // line feed.
    memo.ReplaceSel("5A 5A \r\n15 ");
    reference.insertPlainText("5A 5A \n15 ");
    EXPECT_EQ(memo.Text(), reference.toPlainText());
    EXPECT_EQ(memo.position(), reference.textCursor().position());

    // As a memo with that text and caret, given the pre-edit afresh.
    TMemo fresh;
    ShowAsTheLog(fresh);
    fresh.setPlainText(memo.Text());
    fresh.setSelection(memo.position(), memo.position());
    const QImage withoutPreedit = fresh.viewport()->grab().toImage();
    Send(&fresh, composing);
    // The memo's caret rectangle must be the fresh one's, so the pre-edit has moved on to the
    // caret after the batch.
    EXPECT_EQ(Query(memo, Qt::ImCursorRectangle), Query(fresh, Qt::ImCursorRectangle));
    const QImage shown = memo.viewport()->grab().toImage();
    EXPECT_NE(shown, withoutPreedit);
    EXPECT_EQ(shown, fresh.viewport()->grab().toImage());

    SendBoth({{}, {}, u"测"_qs});
    EXPECT_EQ(memo.Text(), reference.toPlainText());
    // The batch sits before the commit: the commit lands where the caret and the pre-edit went.
    EXPECT_EQ(memo.Text(), u"00 11 \n22 33 5A 5A \n15 测"_qs);
    EXPECT_EQ(memo.position(), reference.textCursor().position());
}

// The input method is told each time the caret goes elsewhere on the
// screen, so its window of candidates follows it.
TEST_F(TMemoInputMethodTest, TheInputMethodHearsOfEachCaretMove)
{
    // Forty lines give the view room to scroll to 5 and move the caret on the screen.
    for (int i = 0; i < 40; ++i)
        memo.ReplaceSel("5A 5A 15 03 04 D2 05 A7 \r\n");
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    QInputMethod* inputMethod = QGuiApplication::inputMethod();
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"a batch inserted", [&] { memo.ReplaceSel("5A "); }},
        {"a key", [&] { QTest::keyClick(&memo, Qt::Key_Left); }},
        {"a pre-edit", [&] { Send(&memo, {"ni", {}}); }},
        {"its caret moved", [&] { Send(&memo, {"ni", {{QInputMethodEvent::Cursor, 1, 1, {}}}}); }},
        {"a click", [&] { QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(40, 30)); }},
        {"a scroll", [&] { memo.verticalScrollBar()->setValue(5); }},
        {"an edit by a screen reader before the caret",
         [&] {
             // Three characters put before the caret push it on, though no key or click moved it.
             QAccessible::queryAccessibleInterface(&memo)->editableTextInterface()->insertText(int(memo.position()) - 1,
                                                                                              "00 ");
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const QRectF before = inputMethod->cursorRectangle();
        // The spy starts before the step, so it counts only the signals that step sends.
        QSignalSpy told(inputMethod, &QInputMethod::cursorRectangleChanged);
        step.act();
        EXPECT_GT(told.count(), 0);
        EXPECT_NE(inputMethod->cursorRectangle(), before);
        // The input method must hold the memo's rectangle mapped into the window's coordinates,
        // not its old one.
        EXPECT_EQ(inputMethod->cursorRectangle(),
                  Query(memo, Qt::ImCursorRectangle).toRectF().translated(memo.mapTo(memo.window(), QPoint())));
    }
}
