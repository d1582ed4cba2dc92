#include "platform/widgets/TMemo.h"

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

    // No paragraph the memo stores is longer than a bound well below the
    // text's lines, so no insertion lays out more than that.
    void ExpectBoundedParagraphs()
    {
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
            ASSERT_LE(block.length(), 1025) << "paragraph " << block.blockNumber();
    }

    // The text of every line the editor shows, from the first to the last.
    static QStringList ShownLines(QPlainTextEdit& edit)
    {
        QStringList lines;
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(edit.document()->documentLayout());
        for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
            layout->ensureBlockLayout(block);
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                lines += block.text().mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
            }
        }
        return lines;
    }

    static QImage Shown(QPlainTextEdit& edit)
    {
        QApplication::processEvents();
        return edit.viewport()->grab().toImage();
    }

    TMemo memo;
    QPlainTextEdit reference;
};

TEST_F(TMemoTest, CrLfIsALineBreakAndTextIsStoredInBoundedParagraphsOfManyLines)
{
    struct Case {
        const char* name;
        int lineEvery; // batches per line break, 0 for none
        int minLines;  // lines of text at least per stored paragraph
    };
    const Case cases[] = {
        {"a frame line per batch", 1, 20},
        {"lines of several batches", 7, 2},
        {"one endless line", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.clear();
        QString log;
        for (int batch = 0; batch < 2000; ++batch) {
            QString text = Groups(batch * 7, 1 + batch % 9);
            if (c.lineEvery > 0 && batch % c.lineEvery == c.lineEvery - 1)
                text += "\r\n";
            memo.ReplaceSel(text);
            log += text;
        }
        log.replace("\r\n", "\n");
        EXPECT_EQ(memo.Text(), log);
        ExpectBoundedParagraphs();
        EXPECT_LE(memo.document()->blockCount() * c.minLines, log.count('\n') + 1);
    }

    // One batch far longer than a paragraph is split the same way.
    const QString big = Groups(0, 10241) + "\r\n" + Groups(1, 3) + "\r\n";
    memo.ReplaceSel(big);
    EXPECT_TRUE(memo.Text().endsWith(QString(big).replace("\r\n", "\n")));
    ExpectBoundedParagraphs();
}

TEST_F(TMemoTest, SplitLinesShowExactlyAsTheUnbrokenTextWraps)
{
    QString log;
    for (int batch = 0; batch < 1200; ++batch) {
        QString text = Groups(batch * 5, 1 + batch % 11);
        if (batch % 50 == 49 || (batch > 900 && batch % 3 == 0))
            text += "\r\n";
        memo.ReplaceSel(text);
        log += text;
    }
    reference.setPlainText(QString(log).replace("\r\n", "\n"));
    ASSERT_NE(memo.document()->blockCount(), reference.document()->blockCount());
    memo.ScrollToBottom();
    reference.verticalScrollBar()->setValue(reference.verticalScrollBar()->maximum());

    EXPECT_EQ(ShownLines(memo), ShownLines(reference));
    EXPECT_EQ(Shown(memo), Shown(reference));
    EXPECT_EQ(memo.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
}

TEST_F(TMemoTest, CopiesAndEditsSeeTheTextNotTheSplits)
{
    const QString line = Groups(0, 1000);
    memo.ReplaceSel(line + "\r\n" + line);
    const QTextBlock first = memo.document()->firstBlock();
    ASSERT_TRUE(first.next().isValid()) << "the long line is split";
    const int wrap = first.next().position(); // just after the split
    const int at = first.text().size();        // where the split falls in the text
    int lineBreak = -1;
    for (QTextBlock block = first; block.isValid() && lineBreak < 0; block = block.next())
        if (const int i = block.text().indexOf(QChar::LineSeparator); i >= 0)
            lineBreak = block.position() + i;
    ASSERT_GE(lineBreak, 0) << "the line break is a line separator in a paragraph";

    memo.selectAll();
    memo.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line + "\n" + line);

    struct Case {
        const char* name;
        int from;
        int to;
        QString text;
    };
    const Case cases[] = {
        {"across a split", wrap - 4, wrap + 6, line.mid(at - 3, 9)},
        {"across the line break", lineBreak - 3, lineBreak + 4, line.right(3) + "\n" + line.left(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(c.from);
        cursor.setPosition(c.to, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        memo.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    }

    // The operator breaks a split line with Enter and joins it again.
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(wrap + 3);
    memo.setTextCursor(cursor);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.Text(), line.left(at + 3) + "\n" + line.mid(at + 3) + "\n" + line);
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Text(), line + "\n" + line);
}

TEST_F(TMemoTest, LinesWrapAgainAtTheWidthAfterTheOperatorEdits)
{
    // Lines just short of the width: one more group makes a line wrap, one
    // fewer lets the next word back up after a deletion.
    QString line;
    while (QFontMetrics(memo.font()).horizontalAdvance(line + "5A ") < memo.viewport()->width() - 12)
        line += "5A ";
    for (int i = 0; i < 30; ++i)
        memo.ReplaceSel(line + "\r\n");
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(line.size() * 3 + 3 * 1);
    memo.setTextCursor(cursor);
    memo.setFocus();
    QTest::keyClicks(&memo, "7F 7F 7F ");
    reference.setPlainText(memo.Text());
    EXPECT_EQ(ShownLines(memo), ShownLines(reference));
    ASSERT_GT(ShownLines(memo).size(), 31) << "the edited line wraps";

    QTest::keyClick(&memo, Qt::Key_Backspace);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(&memo, Qt::Key_Backspace);
    reference.setPlainText(memo.Text());
    EXPECT_EQ(ShownLines(memo), ShownLines(reference));
    EXPECT_EQ(ShownLines(memo).size(), 31) << "and joins again";
}

TEST_F(TMemoTest, InsertionReplacesTheSelectionAndLeavesTheCaretAfterIt)
{
    memo.ReplaceSel("00 11 22 \r\n33 44 \r\n");
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(3);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    memo.ReplaceSel("AA \r\nBB ");
    EXPECT_EQ(memo.Text(), "00 AA \nBB 44 \n");
    EXPECT_FALSE(memo.textCursor().hasSelection());
    EXPECT_EQ(memo.textCursor().position(), 10);
}

TEST_F(TMemoTest, ScrollToBottomShowsTheEndWhereverTheCaretIs)
{
    for (int i = 0; i < 200; ++i)
        memo.ReplaceSel(Groups(i, 8) + "\r\n");
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(5);
    memo.setTextCursor(cursor);
    QScrollBar* bar = memo.verticalScrollBar();
    bar->setValue(0);
    memo.ScrollToBottom();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(memo.textCursor().position(), 5) << "the caret stays";
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum()) << "and the view stays at the end";
}

TEST_F(TMemoTest, ClearEmptiesTheLogForTheNextInsertion)
{
    for (int i = 0; i < 100; ++i)
        memo.ReplaceSel(Groups(i, 8) + "\r\n");
    memo.clear();
    EXPECT_EQ(memo.Text(), "");
    memo.ReplaceSel("5A \r\n");
    EXPECT_EQ(memo.Text(), "5A \n");
    EXPECT_EQ(memo.document()->blockCount(), 1);
}

TEST_F(TMemoTest, UndoTakesBackTheLastInsertionOnly)
{
    struct Case {
        const char* name;
        int selectFrom;
        int selectTo;
    };
    const Case cases[] = {{"at the caret", 150, 150}, {"over a selection", 60, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.clear();
        memo.ReplaceSel(Groups(0, 50));
        const QString before = memo.Text();
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(c.selectFrom);
        cursor.setPosition(c.selectTo, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        memo.ReplaceSel(Groups(50, 400) + "\r\n" + Groups(1, 2) + "\r\n");
        memo.undo();
        EXPECT_EQ(memo.Text(), before);
        EXPECT_FALSE(memo.document()->isUndoAvailable());
    }
}
