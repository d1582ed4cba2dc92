/*
 * Checks TMemo, the hex-log editor, against a plain QPlainTextEdit holding the same text.
 * ReplaceSel inserts text in which CR LF is a line break. The memo stores each long line as
 * several paragraphs, one per shown line, yet Text, copying and editing still see the unbroken
 * text. SetUp gives both editors the same font, size and scroll-bar policy, so their wrapping can
 * be compared line by line and pixel by pixel.
 */
#include "platform/TMemo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>


namespace {

// Hex text of a stream that never completes a line.
QString Groups(int first, int count)
{
    // Each group is two hex digits and a space; (i*37)&0xFF varies them, for example i=7 gives
    // 259&255 = 03.
    QString text;
    for (int i = first; i < first + count; ++i)
        text += QString::asprintf("%02X ", (i * 37) & 0xFF);
    return text;
}

} // namespace

// A memo set up like the window's hex log, and a plain editor beside it that
// holds the same text the ordinary way, as the reference for what shows.
class TMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Identical settings on both editors; any difference in what they show then comes from how
        // the memo stores its text.
        for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&memo), &reference}) {
            QFont font = edit->font();
            font.setPixelSize(16);
            edit->setFont(font);
            edit->resize(633, 177);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->show();
        }
    }

    // Every paragraph the memo stores holds at most one shown line.
    void ExpectOneShownLinePerParagraph()
    {
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo.document()->documentLayout());
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
            // Blocks are laid out lazily, and lineCount stays 0 until the layout is forced.
            layout->ensureBlockLayout(block);
            ASSERT_LE(block.layout()->lineCount(), 1) << "paragraph " << block.blockNumber();
        }
    }

    // The text of every line the editor shows, from the first to the last.
    static QStringList ShownLines(QPlainTextEdit& edit)
    {
        QStringList lines;
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(edit.document()->documentLayout());
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            layout->ensureBlockLayout(block);
            // Each shown line is cut from its paragraph by the line's start and length.
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                lines += block.text().mid(line.textStart(), line.textLength());
            }
        }
        return lines;
    }

    static QImage Shown(QPlainTextEdit& edit)
    {
        // Pending layout and painting must run before the grab.
        QApplication::processEvents();
        return edit.viewport()->grab().toImage();
    }

    TMemo memo;
    QPlainTextEdit reference;
};

TEST_F(TMemoTest, CrLfIsALineBreakAndAnEndlessLineIsStoredOneShownLineAParagraph)
{
    QString log;
    for (int batch = 0; batch < 300; ++batch) {
        QString text = Groups(batch * 7, 1 + batch % 23);
        // Only batches 96, 193 and 290 end in CR LF, so unsplit text would make four paragraphs;
        // more than 50 shows the splitting.
        if (batch % 97 == 96)
            text += "\r\n";
        memo.ReplaceSel(text);
        log += text;
    }
    // Text reports each CR LF break as a single "\n".
    log.replace("\r\n", "\n");
    EXPECT_EQ(memo.Text(), log);
    EXPECT_GT(memo.document()->blockCount(), 50) << "the long lines were split";
    ExpectOneShownLinePerParagraph();

    // One batch far longer than a line is split the same way.
    const QString big = Groups(0, 10241);
    memo.ReplaceSel(big);
    EXPECT_EQ(memo.Text(), log + big);
    ExpectOneShownLinePerParagraph();
}

TEST_F(TMemoTest, SplitLinesShowExactlyAsTheUnbrokenTextWraps)
{
    QString log;
    for (int batch = 0; batch < 120; ++batch) {
        QString text = Groups(batch * 5, 1 + batch % 11);
        if (batch % 50 == 49)
            text += "\r\n";
        memo.ReplaceSel(text);
        log += text;
    }
    reference.setPlainText(QString(log).replace("\r\n", "\n"));
    // More paragraphs than the reference, yet the shown lines, the image and the scroll range must
    // still match.
    ASSERT_GT(memo.document()->blockCount(), reference.document()->blockCount());

    EXPECT_EQ(ShownLines(memo), ShownLines(reference));
    EXPECT_EQ(Shown(memo), Shown(reference));
    EXPECT_EQ(memo.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
}

TEST_F(TMemoTest, CopiesAndEditsSeeTheTextNotTheSplits)
{
    // 100 groups, 300 characters, is too wide for the 633-pixel editor, so it wraps.
    const QString line = Groups(0, 100);
    memo.ReplaceSel(line + "\r\n" + line);
    const QTextBlock first = memo.document()->firstBlock();
    QTextBlock endOfLine = first; // the last shown line of the first line
    // Adds up paragraph lengths until they reach the line's 300 characters; the paragraph where
    // that happens holds the end of the first line.
    for (qsizetype length = first.text().size(); length < line.size(); length += endOfLine.text().size())
        endOfLine = endOfLine.next();
    ASSERT_NE(endOfLine, first) << "the line is shown on several lines";

    memo.selectAll();
    memo.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line + "\n" + line);

    struct Case {
        const char* name;
        QTextBlock from;
        QTextBlock to;
        QString text;
    };
    // Each selection runs from 3 characters into one paragraph to 6 into the next; only the second
    // crosses the real line break, so only it copies a "\n".
    const Case cases[] = {
        {"across a wrap", first, first.next(), first.text().mid(3) + first.next().text().left(6)},
        {"across the line break", endOfLine, endOfLine.next(), endOfLine.text().mid(3) + "\n" + endOfLine.next().text().left(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(c.from.position() + 3);
        cursor.setPosition(c.to.position() + 6, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        memo.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    }

    // The operator breaks a wrapped line with Enter and joins it again.
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(first.next().position() + 3);
    memo.setTextCursor(cursor);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Return);
    // Position 3 of the second paragraph is this offset within the unbroken line.
    const qsizetype at = first.text().size() + 3;
    EXPECT_EQ(memo.Text(), line.left(at) + "\n" + line.mid(at) + "\n" + line);
    // Backspace right after Enter removes the inserted break and joins the line again.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Text(), line + "\n" + line);
}

TEST_F(TMemoTest, UndoTakesBackTheLastInsertionOnly)
{
    memo.ReplaceSel(Groups(0, 50));
    memo.ReplaceSel(Groups(50, 60) + "\r\n");
    memo.undo();
    EXPECT_EQ(memo.Text(), Groups(0, 50));
    // After one undo nothing remains to undo, so the first insertion is not on the undo stack.
    EXPECT_FALSE(memo.document()->isUndoAvailable());
}
