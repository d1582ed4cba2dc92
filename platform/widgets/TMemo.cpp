#include "platform/widgets/TMemo.h"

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

// A paragraph is laid out as a whole at every change, so none is let grow
// past this many characters; below it, the fewer the paragraphs the less
// bookkeeping each line of text costs.
constexpr int MaxParagraphChars = 1024;

// The character format of a paragraph's first character, when the paragraph
// is not the first, is the format of the separator before it.
bool StartsAfterSoftBreak(const QTextBlock& block)
{
    return block.position() > 0 && block.charFormat().boolProperty(SoftBreakProperty);
}

// Finds where the view's document layout starts a shown line, without
// waiting for the view to lay the paragraph out.
class LineBreaker {
public:
    // textWidth: the width the view lays its text out in, 0 when it does not
    // wrap.
    LineBreaker(const QTextDocument& doc, int textWidth) : font_(doc.defaultFont()), option_(doc.defaultTextOption())
    {
        lineWidth_ = textWidth > 0 ? textWidth - 2 * doc.documentMargin() : std::numeric_limits<int>::max();
        if (option_.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
            lineWidth_ -= QFontMetricsF(font_).horizontalAdvance(QChar(0x21B5));
    }

    // The start of the last shown line that begins after the text's start,
    // or 0 when the text shows as one line. Lines end at the width and at
    // line separators.
    qsizetype LastLineStart(const QString& text) const
    {
        qsizetype last = 0;
        QTextLayout layout(text, font_);
        layout.setTextOption(option_);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth_);
            last = line.textStart();
        }
        layout.endLayout();
        return last;
    }

private:
    QFont font_;
    QTextOption option_;
    qreal lineWidth_;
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
    // takes back the text together with its splits. A line break of the
    // text is a line separator inside the paragraph, so that a line costs
    // its characters, not a paragraph's bookkeeping.
    cursor.beginEditBlock();
    cursor.insertText(QString(text).replace(QLatin1String("\r\n"), QChar(QChar::LineSeparator)), QTextCharFormat());
    SplitLongParagraphs(from, cursor.position());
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
    return text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
}

void TMemo::SplitLongParagraphs(int from, int to)
{
    const QTextDocument* doc = document();
    const LineBreaker breaker(*doc, lineWrapMode() == WidgetWidth ? viewport()->width() : 0);
    QTextCharFormat softBreak;
    softBreak.setProperty(SoftBreakProperty, true);
    QTextCursor cursor(document());
    QTextBlock block = doc->findBlock(from);
    while (block.isValid() && block.position() <= to) {
        if (block.length() - 1 <= MaxParagraphChars) {
            block = block.next();
            continue;
        }
        // The paragraph's first MaxParagraphChars characters keep every
        // shown line but the last, which the cut may have shortened; the
        // rest starts a paragraph of its own, split again in the next turn.
        // Where that line starts after a line separator, the separator
        // becomes the paragraph break; elsewhere the break stands for a wrap.
        qsizetype split = breaker.LastLineStart(block.text().left(MaxParagraphChars + 1));
        if (split == 0)
            split = MaxParagraphChars;
        cursor.setPosition(block.position() + int(split));
        if (block.text().at(split - 1) == QChar::LineSeparator) {
            cursor.deletePreviousChar();
            cursor.insertBlock(block.blockFormat(), QTextCharFormat());
        } else {
            cursor.insertBlock(block.blockFormat(), softBreak);
            ++to;
        }
        block = cursor.block();
    }
}
