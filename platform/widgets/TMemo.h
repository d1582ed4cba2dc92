#pragma once

#include <QPlainTextEdit>

// The classic multi-line edit control: plain text in which "\r\n" is a line
// break, text put in place of the selection as the one step that undo can
// take back, and a view scrolled like the control's scroll bar messages.
//
// The editor keeps a paragraph's bookkeeping and its shown lines' layout for
// as long as the paragraph lives, and lays out a whole paragraph again at
// every change to it. So a line break that ReplaceSel puts in is a line
// separator inside a paragraph, and paragraphs are split where they grow past
// a bound: a line costs little more than its text, and an insertion lays out
// no more than the bound, however long the log or its last line. A split
// falls where the view starts a shown line: a line separator there becomes
// the paragraph break; elsewhere (a line longer than the bound) the break
// stands for a wrap and is marked as soft. Text() and every copy, cut or drag
// leave soft breaks out and give line separators as line breaks, so the text
// the operator sees and takes is the text that was put in.
//
// No signals, slots or properties of its own, so no meta-object either: to
// Qt it is the QPlainTextEdit it behaves as.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr);

    // EM_REPLACESEL: replaces the selection with text, or inserts it at the
    // caret when nothing is selected; the caret ends after it. The insertion
    // is the only step that undo can take back afterwards.
    void ReplaceSel(const QString& text);
    // WM_VSCROLL with SB_BOTTOM: shows the end of the text; the caret stays.
    void ScrollToBottom();
    // The whole text, lines separated by "\n", soft breaks left out.
    QString Text() const;

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    QString TextBetween(int from, int to) const;
    // Splits the paragraphs from the one holding from to the one holding to
    // into paragraphs of at most MaxParagraphChars characters, each starting
    // where the view starts a shown line.
    void SplitLongParagraphs(int from, int to);

};
