#pragma once

#include "platform/widgets/TMemo.h"
#include "tests/platform/widgets/AsTheLog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// Hex text of a stream that never completes a line.
inline QString Groups(int first, int count)
{
    QString text;
    for (int i = first; i < first + count; ++i)
        text += QString::asprintf("%02X ", (i * 37) & 0xFF);
    return text;
}

// A memo set up like the window's hex log, and a plain editor beside it that
// holds the same text, as the reference for how it wraps and scrolls.
class TMemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowAsTheLog(memo);
        ShowAsTheLog(reference);
        // How the memo's text breaks its rows.
        reference.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // The text of every row the memo shows, from the first to the last.
    QStringList Rows() const
    {
        QStringList rows;
        for (qsizetype row = 0; row < memo.rowCount(); ++row)
            rows += memo.rowText(row);
        return rows;
    }

    // The same for the reference holding the memo's text.
    QStringList ReferenceRows()
    {
        reference.setPlainText(memo.Text());
        return ReferenceLines();
    }

    // The lines the reference lays its own text out in.
    QStringList ReferenceLines()
    {
        QStringList lines;
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(reference.document()->documentLayout());
        for (QTextBlock block = reference.document()->begin(); block.isValid(); block = block.next()) {
            layout->ensureBlockLayout(block);
            for (int i = 0; i < block.layout()->lineCount(); ++i) {
                const QTextLine line = block.layout()->lineAt(i);
                lines += block.text().mid(line.textStart(), line.textLength());
            }
        }
        return lines;
    }

    // Rows that a resize or an edit moved past the view are wrapped from the
    // event loop.
    void FinishWrapping()
    {
        while (memo.isWrapping())
            QApplication::processEvents();
    }

    void ExpectRowsAsReference()
    {
        FinishWrapping();
        const QStringList rows = Rows();
        const QStringList expected = ReferenceRows();
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i].toStdString(), expected[i].toStdString()) << "row " << i;
        QApplication::processEvents();
        EXPECT_EQ(memo.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum())
            << "the scroll bar's range follows the rows";
    }

    void Click(qsizetype row, int x, Qt::KeyboardModifiers modifiers = {})
    {
        const int y = 4 + int((row - memo.verticalScrollBar()->value()) * QFontMetricsF(memo.font()).lineSpacing()) + 5;
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, modifiers, QPoint(x, y));
    }

    TMemo memo;
    QPlainTextEdit reference;
};
