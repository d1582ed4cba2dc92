#include "platform/widgets/PlainGlyphs.h"
#include "tests/platform/widgets/TMemoFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScreen>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>

namespace {

// Lays a text out as one unwrapped line with its leading, as the log lays
// out a row.
QTextLine LayOutOneLine(QTextLayout& layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);
    layout.endLayout();
    return line;
}

} // namespace

TEST_F(TMemoTest, CrLfIsALineBreakAndRowsWrapAsThePlainEditorWraps)
{
    struct Case {
        const char* name;
        int lineEvery; // batches per line break, 0 for none
    };
    const Case cases[] = {
        {"a frame line per batch", 1},
        {"lines of several batches", 7},
        {"one endless line", 0},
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
        ExpectRowsAsReference();
    }

    // One batch far longer than the text's blocks, lines of any length in it.
    const QString big = Groups(0, 10241) + "\r\n" + Groups(1, 3) + "\r\n" + Groups(5, 5000);
    memo.ReplaceSel(big);
    EXPECT_TRUE(memo.Text().endsWith(QString(big).replace("\r\n", "\n")));
    ExpectRowsAsReference();
}

TEST_F(TMemoTest, RowsWrapAgainOnResize)
{
    for (int batch = 0; batch < 1500; ++batch)
        memo.ReplaceSel(Groups(batch, 1 + batch % 30) + (batch % 4 == 0 ? "\r\n" : ""));
    for (int width : {400, 120, 900, 633}) {
        SCOPED_TRACE(width);
        memo.resize(width, 177);
        reference.resize(width, 177);
        ExpectRowsAsReference();
    }
}

// A resize of a huge log wraps the rows in view at once and the rest a slice
// at a time from the event loop, the view kept at the end, or else on the
// text at its top; edits at the caret and batches meanwhile land where they
// belong, and in the end every row breaks where the plain editor breaks it.
TEST_F(TMemoTest, ResizeWrapsAHugeLogInSlicesAndTakesEditsMeanwhile)
{
    QString log = Groups(0, 100000);
    memo.ReplaceSel(log);
    memo.ScrollToBottom();
    QApplication::processEvents();
    QScrollBar* bar = memo.verticalScrollBar();
    for (QAbstractScrollArea* edit : {static_cast<QAbstractScrollArea*>(&memo), static_cast<QAbstractScrollArea*>(&reference)})
        edit->resize(480, 177);
    ASSERT_TRUE(memo.isWrapping());
    QApplication::processEvents();
    ASSERT_TRUE(memo.isWrapping());
    EXPECT_EQ(bar->value(), bar->maximum()) << "the view stays at the end";

    memo.setFocus();
    memo.setSelection(3000, 3000);
    QTest::keyClicks(&memo, "7F");
    memo.ReplaceSel("AB CD \r\n");
    QTest::keyClick(&memo, Qt::Key_Backspace);
    log.insert(3000, "7F" "AB CD ");
    EXPECT_EQ(memo.position(), 3008);
    memo.setSelection(log.size(), log.size());
    memo.ReplaceSel("5A 5A ");
    memo.ScrollToBottom();
    log += "5A 5A ";
    EXPECT_EQ(memo.Text(), log);
    EXPECT_EQ(memo.position(), log.size());
    ExpectRowsAsReference();
    EXPECT_EQ(bar->value(), bar->maximum());

    // The line has no break: a row starts where the rows before it end.
    const auto rowStart = [&](int row) {
        qsizetype start = 0;
        for (int i = 0; i < row; ++i)
            start += memo.rowText(i).size();
        return start;
    };
    bar->setValue(bar->maximum() / 3);
    const qsizetype top = rowStart(bar->value()) + 5;
    for (QAbstractScrollArea* edit : {static_cast<QAbstractScrollArea*>(&memo), static_cast<QAbstractScrollArea*>(&reference)})
        edit->resize(633, 177);
    ASSERT_TRUE(memo.isWrapping());
    ExpectRowsAsReference();
    EXPECT_LE(rowStart(bar->value()), top) << "the view stays on the text at its top";
    EXPECT_GT(rowStart(bar->value() + 1), top);
}

TEST_F(TMemoTest, ShowsItsTextAsThePlainEditorDoes)
{
    for (int batch = 0; batch < 300; ++batch)
        memo.ReplaceSel(Groups(batch * 5, 1 + batch % 11) + (batch % 7 == 6 ? "\r\n" : ""));
    reference.setPlainText(memo.Text());
    QApplication::processEvents();
    EXPECT_TRUE(memo.viewport()->grab().toImage() == reference.viewport()->grab().toImage());
}

// Rows of hex text are drawn without shaping in a face that sets them alike
// wherever they stand, others as Qt lays them out: each must show the pixels
// of its row laid out by Qt where the view puts it, at the top, with the
// first row's margin, and scrolled.
TEST_F(TMemoTest, ShowsEachRowAsQtLaysItOut)
{
    const struct {
        const char* name;
        QString face;
        int pixels;
        bool bold;
    } faces[] = {
        {"a face without shaping", "Nimbus Sans", 16, false},
        {"bold and larger", "Nimbus Sans", 20, true},
        {"a face with shaping", "DejaVu Sans", 16, false},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.name);
        QFont font(f.face);
        font.setPixelSize(f.pixels);
        font.setBold(f.bold);
        memo.setFont(font);
        memo.clear();
        for (int batch = 0; batch < 300; ++batch)
            memo.ReplaceSel(Groups(batch * 5, 1 + batch % 11) + (batch % 7 == 6 ? "\r\n" : "")
                            + (batch % 50 == 3 ? "typed, not hex\r\n" : ""));
        for (const int top : {0, 1, 40}) {
            memo.verticalScrollBar()->setValue(top);
            QApplication::processEvents();
            QImage expected(memo.viewport()->size(), QImage::Format_RGB32);
            expected.fill(memo.palette().color(QPalette::Base));
            QPainter painter(&expected);
            painter.setPen(memo.palette().color(QPalette::Text));
            qreal y = top == 0 ? 4 : 0;
            for (qsizetype row = top; row < memo.rowCount() && y < expected.height(); ++row) {
                QTextLayout layout(memo.rowText(row), font);
                const QTextLine line = LayOutOneLine(layout);
                layout.draw(&painter, QPointF(4, y));
                y += line.height();
            }
            painter.end();
            EXPECT_TRUE(memo.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32) == expected)
                << "first row in view " << top;
        }
    }
}

// Where a face sets the characters alike wherever they stand, a text of them
// gets the glyphs and places that Qt's layout gives it.
TEST(PlainGlyphs, GiveTheGlyphsAndPlacesOfTheLayout)
{
    const auto layOut = [](const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        LayOutOneLine(layout);
        return layout.glyphRuns();
    };
    const QString characters = "0123456789ABCDEF ";
    const struct {
        QString face;
        int pixels;
        bool bold;
    } fonts[] = {{"DejaVu Sans", 16, false}, {"Nimbus Sans", 16, false}, {"Nimbus Sans", 20, true},
                 {"Nimbus Roman", 17, false}, {"URW Gothic", 15, true}, {"Nimbus Mono PS", 16, false}};
    int accepted = 0;
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.face.toStdString() + " " + std::to_string(f.pixels));
        QFont font(f.face);
        font.setPixelSize(f.pixels);
        font.setBold(f.bold);
        const std::optional<PlainGlyphs> plain = PlainGlyphs::Of(characters, layOut(PlainGlyphs::Pairs(characters), font));
        if (!plain)
            continue;
        ++accepted;
        for (const QString text : {"5A 5A 15 03 04 D2 05 A7 ", "FF 00 ", " ", "E", "0123456789ABCDEF"}) {
            const std::optional<QGlyphRun> run = plain->Run(text);
            const QList<QGlyphRun> laidOut = layOut(text, font);
            ASSERT_TRUE(run);
            ASSERT_EQ(laidOut.size(), 1);
            EXPECT_EQ(run->glyphIndexes(), laidOut[0].glyphIndexes()) << text.toStdString();
            EXPECT_EQ(run->positions(), laidOut[0].positions()) << text.toStdString();
        }
        EXPECT_FALSE(plain->Run(u"5a")) << "a character not of the set";
    }
    EXPECT_GT(accepted, 0) << "no face here sets the characters without shaping";
}

TEST_F(TMemoTest, CopiesGiveTheTextWithItsLineBreaks)
{
    const QString line = Groups(0, 1000);
    memo.ReplaceSel(line + "\r\n" + line);
    memo.selectAll();
    memo.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), line + "\n" + line);

    const int lineBreak = int(line.size());
    struct Case {
        const char* name;
        int from;
        int to;
        QString text;
    };
    const Case cases[] = {
        {"across a wrap", 60, 90, line.mid(60, 30)},
        {"across the line break", lineBreak - 3, lineBreak + 4, line.right(3) + "\n" + line.left(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.setSelection(c.from, c.to);
        memo.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    }

    // Cut takes the text away, paste puts it back at the caret.
    memo.setSelection(lineBreak - 3, lineBreak + 4);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(memo.Text(), line.left(lineBreak - 3) + line.mid(3));
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo.Text(), line + "\n" + line);
}

TEST_F(TMemoTest, TypingAndDeletingAcrossLineEnds)
{
    memo.ReplaceSel("00 11 \r\n22 33 \r\n");
    memo.setFocus();
    memo.setSelection(6, 6);
    QTest::keyClick(&memo, Qt::Key_Delete);
    EXPECT_EQ(memo.Text(), "00 11 22 33 \n") << "Delete at a line's end joins the next line";
    QTest::keyClick(&memo, Qt::Key_Return);
    EXPECT_EQ(memo.Text(), "00 11 \n22 33 \n");
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(memo.Text(), "00 11 22 33 \n") << "Backspace at a line's start joins the previous line";
    QTest::keyClicks(&memo, "AB");
    EXPECT_EQ(memo.Text(), "00 11 AB22 33 \n");
    EXPECT_EQ(memo.position(), 8);
    QTest::keyClick(&memo, Qt::Key_End);
    QTest::keyClick(&memo, Qt::Key_Right);
    QTest::keyClicks(&memo, "5A");
    EXPECT_EQ(memo.Text(), "00 11 AB22 33 \n5A");
    QTest::keyClick(&memo, Qt::Key_Up);
    QTest::keyClick(&memo, Qt::Key_Home);
    QTest::keyClick(&memo, Qt::Key_Delete);
    EXPECT_EQ(memo.Text(), "0 11 AB22 33 \n5A");

    // Text an input method commits is typed too.
    QInputMethodEvent commit;
    commit.setCommitString(u"测距"_qs);
    QApplication::sendEvent(&memo, &commit);
    EXPECT_EQ(memo.Text(), u"测距0 11 AB22 33 \n5A"_qs);
    memo.undo();
    EXPECT_EQ(memo.Text(), "0 11 AB22 33 \n5A");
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
    memo.setSelection(line.size() * 3 + 3, line.size() * 3 + 3);
    memo.setFocus();
    QTest::keyClicks(&memo, "7F 7F 7F ");
    ExpectRowsAsReference();
    ASSERT_GT(memo.rowCount(), 31) << "the edited line wraps";

    for (int i = 0; i < 9; ++i)
        QTest::keyClick(&memo, Qt::Key_Backspace);
    ExpectRowsAsReference();
    EXPECT_EQ(memo.rowCount(), 31) << "and joins again";

    // An endless line edited in its middle wraps again there only as far as
    // it changes, and shows as the whole line would.
    memo.clear();
    for (int batch = 0; batch < 3000; ++batch)
        memo.ReplaceSel(Groups(batch, 1 + batch % 5));
    memo.setSelection(5000, 5000);
    QTest::keyClicks(&memo, "ABCDEFGHIJ");
    ExpectRowsAsReference();
    memo.setSelection(2000, 2100);
    QTest::keyClick(&memo, Qt::Key_Delete);
    ExpectRowsAsReference();
}

TEST_F(TMemoTest, InsertionReplacesTheSelectionAndLeavesTheCaretAfterIt)
{
    memo.ReplaceSel("00 11 22 \r\n33 44 \r\n");
    memo.setSelection(3, 13);
    memo.ReplaceSel("AA \r\nBB ");
    EXPECT_EQ(memo.Text(), "00 AA \nBB 44 \n");
    EXPECT_FALSE(memo.hasSelection());
    EXPECT_EQ(memo.position(), 10);
    memo.setSelection(10, 3);
    memo.ReplaceSel("");
    EXPECT_EQ(memo.Text(), "00 44 \n") << "a selection made backwards too";
    EXPECT_EQ(memo.position(), 3);
}

TEST_F(TMemoTest, SelectionByMouseAndShiftArrows)
{
    memo.ReplaceSel("00 11 22 \r\n33 44 55 \r\n66 77 \r\n");
    memo.setFocus();
    Click(0, 4);
    EXPECT_EQ(memo.position(), 0);
    EXPECT_FALSE(memo.hasSelection());
    Click(1, 2000, Qt::ShiftModifier);
    EXPECT_EQ(memo.selectedText(), "00 11 22 \n33 44 55 ");

    Click(0, 4);
    const int y = 4 + int(2.5 * QFontMetricsF(memo.font()).lineSpacing());
    QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, QPoint(4, 8));
    QTest::mouseMove(memo.viewport(), QPoint(2000, y));
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(2000, y));
    EXPECT_EQ(memo.selectedText(), "00 11 22 \n33 44 55 \n66 77 ") << "dragged";

    memo.setSelection(3, 3);
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(memo.selectedText(), "11");
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(memo.selectedText(), "11 22 \n33 44");
    QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(memo.selectedText(), "11 22 \n33 44 55 ");
    QTest::keyClick(&memo, Qt::Key_Left);
    EXPECT_FALSE(memo.hasSelection()) << "an arrow without Shift ends the selection at its start";
    EXPECT_EQ(memo.position(), 3);
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo.selectedText(), memo.Text());
}

// A drag held below the view scrolls on, a row at a time, and selects up to
// the pointer, as the plain editor's does; back in the view it stops, and
// let go the view shows the caret. Further off, it scrolls faster.
TEST_F(TMemoTest, DragHeldOffTheViewScrollsOnAsThePlainEditorDoes)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += Groups(i, 8) + "\n";
    memo.setPlainText(text);
    reference.setPlainText(text);
    struct Seen {
        int top;
        int caret;
        QString selected;
    };
    const auto drag = [](QAbstractScrollArea& edit, const std::function<Seen()>& seen) {
        QWidget* view = edit.viewport();
        QScrollBar* bar = edit.verticalScrollBar();
        // The plain editor scrolls on to where the pointer is on the screen.
        const auto moveTo = [&](QPoint at) {
            QCursor::setPos(view->mapToGlobal(at));
            QTest::mouseMove(view, at);
        };
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 8));
        moveTo(QPoint(100, view->height() + 4));
        std::vector<Seen> steps;
        for (int rows : {1, 2, 4}) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() >= rows; }, 5000));
            steps.push_back(seen());
        }
        moveTo(QPoint(100, view->height() - 10));
        const int stopped = bar->value();
        QTest::qWait(350);
        EXPECT_EQ(bar->value(), stopped) << "back in the view";
        steps.push_back(seen());
        return steps;
    };
    const std::vector<Seen> memoSteps = drag(memo, [&] {
        return Seen{memo.verticalScrollBar()->value(), int(memo.position()), memo.selectedText()};
    });
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(100, memo.viewport()->height() - 10));
    const std::vector<Seen> referenceSteps = drag(reference, [&] {
        return Seen{reference.verticalScrollBar()->value(), reference.textCursor().position(),
                    reference.textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n')};
    });
    QTest::mouseRelease(reference.viewport(), Qt::LeftButton, {}, QPoint(100, reference.viewport()->height() - 10));
    ASSERT_EQ(memoSteps.size(), referenceSteps.size());
    for (std::size_t i = 0; i < memoSteps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(memoSteps[i].top, referenceSteps[i].top);
        EXPECT_EQ(memoSteps[i].caret, referenceSteps[i].caret);
        EXPECT_EQ(memoSteps[i].selected.toStdString(), referenceSteps[i].selected.toStdString());
    }

    // Far below the view it scrolls many rows in a moment; let go, the
    // caret shows and the view stays.
    QScrollBar* bar = memo.verticalScrollBar();
    bar->setValue(0);
    const QPoint farBelow(100, memo.viewport()->height() + 70);
    QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    QTest::mouseMove(memo.viewport(), farBelow);
    QTest::qWait(300);
    EXPECT_GT(bar->value(), 8);
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, farBelow);
    const int shown = bar->value();
    const qsizetype caretRow = memo.Text().left(memo.position()).count(u'\n');
    EXPECT_GE(caretRow, shown);
    EXPECT_LT(caretRow, shown + bar->pageStep());
    QTest::qWait(200);
    EXPECT_EQ(bar->value(), shown);
}

TEST_F(TMemoTest, ScrollToBottomShowsTheEndWhereverTheCaretIs)
{
    for (int i = 0; i < 200; ++i)
        memo.ReplaceSel(Groups(i, 8) + "\r\n");
    memo.setSelection(5, 5);
    QScrollBar* bar = memo.verticalScrollBar();
    bar->setValue(0);
    memo.ScrollToBottom();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(memo.position(), 5) << "the caret stays";
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum()) << "and the view stays at the end";

    // The page keys move the caret and the view by what the view shows.
    memo.setFocus();
    bar->setValue(0);
    QTest::keyClick(&memo, Qt::Key_PageDown);
    EXPECT_GT(memo.position(), 5);
    EXPECT_EQ(bar->value(), bar->pageStep());
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), 0) << "the view follows the caret the operator moves";
}

// The scroll bar as it was last painted on the screen, beside a plain scroll
// bar drawn afresh in the same state: the bar draws itself from a picture of
// its last look, which must never outlive that look.
TEST_F(TMemoTest, ScrollBarOnScreenFollowsTheText)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    QScrollBar* bar = memo.verticalScrollBar();
    const auto expectBarAsDrawn = [&](const char* when) {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        const QPoint at = bar->mapTo(&memo, QPoint(0, 0));
        const QImage shown =
            memo.screen()->grabWindow(memo.winId(), at.x(), at.y(), bar->width(), bar->height()).toImage();
        QScrollBar plain(Qt::Vertical);
        plain.setPalette(bar->palette());
        plain.resize(bar->size());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setSingleStep(bar->singleStep());
        plain.setValue(bar->value());
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), plain.grab().toImage().convertToFormat(QImage::Format_RGB32))
            << when << ", value " << bar->value() << " of " << bar->maximum();
    };
    const struct {
        const char* name;
        int lines;
        bool toBottom;
    } steps[] = {
        {"a few lines, the slider shrinks", 12, true},
        {"many lines, the slider at its smallest", 400, true},
        {"lines added, the view left where it is", 30, false},
        {"a line at the end again", 1, true},
    };
    for (const auto& step : steps) {
        for (int i = 0; i < step.lines; ++i) {
            memo.ReplaceSel(Groups(i, 8) + "\r\n");
            if (step.toBottom)
                memo.ScrollToBottom();
        }
        if (!step.toBottom)
            bar->setValue(bar->maximum() / 2);
        expectBarAsDrawn(step.name);
    }
    memo.clear();
    expectBarAsDrawn("cleared");
}

// The view as last painted on the screen, beside a new memo given the same
// text, selection, place and font: rows keep their layouts between paints,
// rows still shown after a scroll keep their pixels, and none may show a
// text, selection, font or place that is no longer its own.
TEST_F(TMemoTest, ViewOnScreenFollowsEachEdit)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
    // Neither shows a caret, and both are painted alike whichever is active.
    memo.clearFocus();
    memo.setFocusPolicy(Qt::NoFocus);
    QPalette palette = memo.palette();
    for (const auto role : {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    memo.setPalette(palette);
    const auto expectViewAsNew = [&](const char* when) {
        for (int pass = 0; pass < 3; ++pass)
            QApplication::processEvents();
        TMemo fresh;
        fresh.setFocusPolicy(Qt::NoFocus);
        fresh.setPalette(memo.palette());
        fresh.setFont(memo.font());
        fresh.resize(memo.size());
        fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        fresh.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fresh.setPlainText(memo.Text());
        const qsizetype from = memo.hasSelection() ? memo.position() - memo.selectedText().size() : memo.position();
        fresh.setSelection(from, memo.position());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        fresh.verticalScrollBar()->setValue(memo.verticalScrollBar()->value());
        QWidget* view = memo.viewport();
        const QPoint at = view->mapTo(&memo, QPoint(0, 0));
        const QImage shown =
            memo.screen()->grabWindow(memo.winId(), at.x(), at.y(), view->width(), view->height()).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  fresh.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << when;
    };
    // From the first row's margin down past the view's end.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        memo.ReplaceSel(Groups(i % 4, 8 + i % 3) + "\r\n");
        memo.ScrollToBottom();
        expectViewAsNew("a line added and painted");
    }
    for (int i = 0; i < 40; ++i) {
        memo.ReplaceSel(Groups(i % 4, 8) + "\r\n");
        memo.ScrollToBottom();
    }
    expectViewAsNew("lines added, some alike");
    const qsizetype lineStart = memo.Text().size() - 3 * 25;
    memo.setSelection(lineStart + 3, lineStart + 30);
    expectViewAsNew("a selection across rows");
    QScrollBar* bar = memo.verticalScrollBar();
    const struct {
        const char* name;
        int to;
    } scrolls[] = {
        {"a row up", bar->value() - 1}, {"rows up", bar->value() - 5}, {"to the top", 0},
        {"a row down from the top", 1}, {"rows down", 7},              {"to the end", bar->maximum()},
    };
    for (const auto& scroll : scrolls) {
        bar->setValue(scroll.to);
        expectViewAsNew(scroll.name);
    }
    memo.setSelection(lineStart + 6, lineStart + 6);
    expectViewAsNew("the selection gone");
    memo.ReplaceSel("5A 5A ");
    expectViewAsNew("a row's text changed in view");
    memo.ReplaceSel("\r\n");
    expectViewAsNew("a row broken in two");
    QFont larger = memo.font();
    larger.setPixelSize(20);
    memo.setFont(larger);
    expectViewAsNew("another font");
}

// An insertion shows the caret and blinks it again from there, at the
// flash time set while the log has the focus; none blinks it not at all.
TEST_F(TMemoTest, CaretBlinksAtTheFlashTimeOfTheMoment)
{
    memo.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&memo));
    memo.setFocus();
    const int saved = QApplication::cursorFlashTime();
    const QRect firstRow(0, 0, memo.viewport()->width(), 27);
    const struct {
        const char* name;
        int flashTime;
        bool blinks;
    } cases[] = {{"blinking", 200, true}, {"steady", 0, false}, {"blinking again", 300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setCursorFlashTime(c.flashTime);
        memo.ReplaceSel("5A ");
        const QImage shown = memo.viewport()->grab(firstRow).toImage();
        bool hidden = false;
        QElapsedTimer waited;
        waited.start();
        while (!hidden && waited.elapsed() < 600) {
            QTest::qWait(20);
            hidden = memo.viewport()->grab(firstRow).toImage() != shown;
        }
        EXPECT_EQ(hidden, c.blinks);
    }
    QApplication::setCursorFlashTime(saved);
}

TEST_F(TMemoTest, ClearEmptiesTheLogForTheNextInsertion)
{
    for (int i = 0; i < 100; ++i)
        memo.ReplaceSel(Groups(i, 8) + "\r\n");
    memo.clear();
    EXPECT_EQ(memo.Text(), "");
    EXPECT_EQ(memo.rowCount(), 1);
    EXPECT_EQ(memo.verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(memo.isUndoAvailable());
    memo.ReplaceSel("5A \r\n");
    EXPECT_EQ(memo.Text(), "5A \n");
    EXPECT_EQ(memo.rowCount(), 2);
}

TEST_F(TMemoTest, UndoTakesBackTheLastInsertionOnly)
{
    struct Case {
        const char* name;
        int selectFrom;
        int selectTo;
        bool typed; // the operator typed before the insertion
    };
    const Case cases[] = {
        {"at the caret", 150, 150, false},
        {"over a selection", 60, 120, false},
        {"after typing", 150, 150, true},
    };
    memo.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.clear();
        memo.ReplaceSel(Groups(0, 50));
        if (c.typed)
            QTest::keyClicks(&memo, "7F");
        const QString before = memo.Text();
        memo.setSelection(c.selectFrom, c.selectTo);
        memo.ReplaceSel(Groups(50, 400) + "\r\n" + Groups(1, 2) + "\r\n");
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(memo.Text(), before);
        EXPECT_FALSE(memo.isUndoAvailable());
    }

    // What the operator typed in a row is one step.
    memo.clear();
    memo.ReplaceSel("00 \r\n");
    QTest::keyClicks(&memo, "AB CD");
    EXPECT_EQ(memo.Text(), "00 \nAB CD");
    memo.undo();
    EXPECT_EQ(memo.Text(), "00 \n");
}
