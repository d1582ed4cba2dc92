#include "platform/TMemo.h"

#include <QFontMetricsF>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// Set in the character format of a paragraph separator that stands for a
// wrap, not for a line break of the text.
constexpr int SoftBreakProperty = QTextFormat::UserProperty + 0x54D;

// Where the view does not wrap (no width yet, wrapping switched off) a long
// line is still split this often. Text layouts of up to this many characters
// also stay clear of a steep rise in the cost of laying out longer ones.
constexpr int MaxParagraphChars = 1024;

// The character format of a paragraph's first character, when the paragraph
// is not the first, is the format of the separator before it.
bool StartsAfterSoftBreak(const QTextBlock& block)
{
    return block.position() > 0 && block.charFormat().boolProperty(SoftBreakProperty);
}

// Breaks a paragraph's text into lines the way the view's document layout
// does, without waiting for the view to lay the paragraph out.
class LineBreaker {
public:
    // textWidth: the width the view lays its text out in, 0 when it does not
    // wrap.
    LineBreaker(const QTextDocument& doc, int textWidth) : font_(doc.defaultFont()), option_(doc.defaultTextOption())
    {
        lineWidth_ = textWidth > 0 ? textWidth - 2 * doc.documentMargin() : std::numeric_limits<int>::max();
        const QFontMetricsF metrics(font_);
        if (option_.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
            lineWidth_ -= metrics.horizontalAdvance(QChar(0x21B5));
        // Hex text no longer than this needs no line breaking.
        qreal widest = 0;
        for (QChar c : QStringLiteral("0123456789ABCDEF "))
            widest = std::max(widest, metrics.horizontalAdvance(c));
        surelyFits_ = widest > 0 ? qsizetype(std::min<qreal>(lineWidth_ / widest, MaxParagraphChars)) : 0;
    }

    // Where the text is split: at the start of every line after the first,
    // and every MaxParagraphChars characters where a line runs longer. The
    // text is laid out in pieces of at most MaxParagraphChars characters, each
    // starting at a line start; a piece's last line is laid out again with
    // the next piece, since the piece's end may have cut it short.
    QList<int> SplitOffsets(const QTextBlock& block) const
    {
        QList<int> offsets;
        if (block.length() - 1 <= surelyFits_)
            return offsets;
        const QString text = block.text();
        qsizetype start = 0;
        while (text.size() - start > surelyFits_) {
            const qsizetype end = std::min<qsizetype>(text.size(), start + MaxParagraphChars);
            const QList<int> lineStarts = LineStarts(text.mid(start, end - start));
            if (end == text.size()) {
                for (int lineStart : lineStarts)
                    offsets.push_back(int(start + lineStart));
                break;
            }
            for (qsizetype i = 0; i + 1 < lineStarts.size(); ++i)
                offsets.push_back(int(start + lineStarts[i]));
            start = lineStarts.isEmpty() ? end : start + lineStarts.back();
            offsets.push_back(int(start));
        }
        return offsets;
    }

private:
    // The start of every line after the first.
    QList<int> LineStarts(const QString& text) const
    {
        QList<int> starts;
        QTextLayout layout(text, font_);
        layout.setTextOption(option_);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth_);
            if (line.textStart() > 0)
                starts.push_back(line.textStart());
        }
        layout.endLayout();
        return starts;
    }

    QFont font_;
    QTextOption option_;
    qreal lineWidth_;
    qsizetype surelyFits_;
};

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
}

void TMemo::ReplaceSel(const QString& text)
{
    document()->clearUndoRedoStacks();
    QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    // One edit: the view lays out what changed once, at the end, and undo
    // takes back the text together with its splits.
    cursor.beginEditBlock();
    cursor.insertText(text, QTextCharFormat());
    SplitWrappedLines(from, cursor.position());
    cursor.endEditBlock();
}

void TMemo::ScrollToBottom()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

QString TMemo::Text() const
{
    return TextBetween(0, document()->characterCount() - 1);
}

QMimeData* TMemo::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(TextBetween(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

QString TMemo::TextBetween(int from, int to) const
{
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !StartsAfterSoftBreak(block))
            text += QLatin1Char('\n');
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        text += block.text().mid(start - block.position(), end - start);
    }
    return text;
}

void TMemo::SplitWrappedLines(int from, int to)
{
    const QTextDocument* doc = document();
    const LineBreaker breaker(*doc, lineWrapMode() == WidgetWidth ? viewport()->width() : 0);
    QTextCharFormat softBreak;
    softBreak.setProperty(SoftBreakProperty, true);
    QTextCursor cursor(document());
    const QTextBlock last = doc->findBlock(to);
    QTextBlock block = doc->findBlock(from);
    for (;;) {
        const bool isLast = block == last;
        const QTextBlock next = block.next();
        const QList<int> offsets = breaker.SplitOffsets(block);
        // From the back, so that the offsets in front stay where they are.
        const QTextBlockFormat format = block.blockFormat();
        for (auto offset = offsets.crbegin(); offset != offsets.crend(); ++offset) {
            cursor.setPosition(block.position() + *offset);
            cursor.insertBlock(format, softBreak);
        }
        if (isLast || !next.isValid())
            break;
        block = next;
    }
}
