#include "platform/widgets/MemoText.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <random>

namespace {

// Where each row starts when every line of text is laid out whole, as the
// plain text editor lays out its blocks.
std::vector<qsizetype> RowStarts(const QString& text, const QFont& font, qreal width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    std::vector<qsizetype> starts;
    for (qsizetype lineStart = 0;;) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        QTextLayout layout(text.mid(lineStart, lineEnd - lineStart), font);
        layout.setTextOption(option);
        layout.beginLayout();
        starts.push_back(lineStart);
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (line.textStart() > 0)
                starts.push_back(lineStart + line.textStart());
        }
        layout.endLayout();
        if (lineEnd == text.size())
            return starts;
        lineStart = lineEnd + 1;
    }
}

// Hex groups as a stream with no frame logs them, seldom a line break or a
// word typed in.
QString RandomText(std::mt19937& random, qsizetype size)
{
    QString text;
    while (text.size() < size) {
        const unsigned kind = random() % 3000;
        if (kind == 0)
            text += u'\n';
        else if (kind < 30)
            text += QStringLiteral("typed ");
        else
            text += QString::asprintf("%02X ", unsigned(random() & 0xFF));
    }
    return text;
}

} // namespace

// Edits anywhere in long lines that span many blocks, some of them while rows
// are still being wrapped after a change of width, each checked against the
// whole text and its rows laid out afresh.
TEST(MemoText, EditsInLongLinesKeepTextAndRowsAsLaidOutWhole)
{
    std::mt19937 random(17);
    QFont font;
    font.setPixelSize(16);
    qreal width = 500;
    MemoText text;
    text.SetWrap(font, width);
    QString reference;
    // In slices of any size, down to a character: each goes on at least to
    // the next row.
    const auto finish = [&] {
        const qsizetype chars = random() % 2 == 0 ? 1 : 1 + random() % 20000;
        while (text.WrapPending(chars)) {
        }
    };
    const auto expectSame = [&](int step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(text.size(), reference.size());
        const qsizetype from = random() % (reference.size() + 1);
        const qsizetype to = from + random() % (reference.size() - from + 1);
        ASSERT_EQ(text.Mid(from, to), reference.mid(from, to - from));
        if (text.Wrapping())
            return;
        const std::vector<qsizetype> starts = RowStarts(reference, font, width);
        ASSERT_EQ(text.RowCount(), qsizetype(starts.size()));
        for (qsizetype row = 0; row < text.RowCount(); ++row) {
            ASSERT_EQ(text.RowStart(row), starts[row]) << "row " << row;
            qsizetype end = row + 1 < text.RowCount() ? starts[row + 1] : reference.size();
            if (end > starts[row] && reference[end - 1] == u'\n')
                --end;
            ASSERT_EQ(text.RowEnd(row), end) << "row " << row;
        }
        for (int i = 0; i < 20; ++i) {
            const qsizetype pos = random() % (reference.size() + 1);
            const qsizetype row = std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin() - 1;
            ASSERT_EQ(text.RowOf(pos), row) << "pos " << pos;
        }
    };

    for (int step = 0; step < 250; ++step) {
        // Where: near the start, anywhere, or at the end, as a log grows.
        const unsigned where = random() % 3;
        const qsizetype size = reference.size();
        const qsizetype from = where == 0 ? random() % std::min<qsizetype>(size + 1, 3000)
                               : where == 1 ? random() % (size + 1)
                                            : size;
        // A few characters or a batch typed in, or one of 10000; a few or up
        // to 20000 deleted, the more the longer the text.
        const unsigned kind = random() % (size > 30000 ? 6 : 10);
        qsizetype to = from;
        if (kind < 2)
            to = std::min(size, from + qsizetype(kind == 0 ? random() % 4 : random() % 20000));
        const QString put = kind == 2 ? RandomText(random, 10000)
                            : kind < 5 ? RandomText(random, random() % 200)
                                       : QString(QChar(char16_t(u'0' + random() % 10)));
        text.Replace(from, to, put);
        reference.replace(from, to - from, put);
        if (step % 40 == 39) {
            width = 300 + random() % 400;
            text.SetWrap(font, width);
            // A few rows wrapped before their turn, as a view shows them.
            for (int i = 0; i < 3; ++i)
                text.WrapRow(random() % text.RowCount());
        } else if (random() % 4 == 0) {
            // A slice, or what lies before a view.
            if (random() % 2 == 0)
                text.WrapPending(1 + random() % 20000);
            else
                text.WrapPendingBefore(random() % (text.size() + 1), random() % 40000);
        } else if (random() % 2 == 0) {
            finish();
        }
        expectSame(step);
        if (HasFatalFailure())
            return;
    }
    finish();
    expectSame(-1);
}

// A deletion where a row starts lets words of the line's next rows move up
// into it.
TEST(MemoText, DeletionAtARowStartWrapsTheLineAgain)
{
    QFont font;
    font.setPixelSize(16);
    const qreal width = 300;
    QString line;
    for (int i = 0; i < 60; ++i)
        line += QString::asprintf("%02X ", (i * 37) & 0xFF);
    const qsizetype secondRow = RowStarts(line, font, width)[1];
    const struct {
        const char* name;
        QString text;
        qsizetype from;
        qsizetype to;
    } cases[] = {
        {"the text's first characters", "5A " + line, 0, 3},
        {"a later line's first characters", "5A \nFF " + line + "\nAB", 4, 7},
        {"a selection from a line's start", "5A \n" + line, 4, 10},
        {"a wrapped row's first characters", line, secondRow, secondRow + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoText text;
        text.SetWrap(font, width);
        text.Replace(0, 0, c.text);
        text.Replace(c.from, c.to, QString());
        while (text.WrapPending(1)) {
        }
        const std::vector<qsizetype> starts = RowStarts(QString(c.text).remove(c.from, c.to - c.from), font, width);
        ASSERT_EQ(text.RowCount(), qsizetype(starts.size()));
        for (qsizetype row = 0; row < text.RowCount(); ++row)
            EXPECT_EQ(text.RowStart(row), starts[row]) << "row " << row;
    }
}
