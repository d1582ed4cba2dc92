#pragma once

#include <QPlainTextEdit>

// The classic multi-line edit control: plain text in which "\r\n" is a line
// break, text put in place of the selection as the one step that undo can
// take back, and a view scrolled like the control's scroll bar messages.
//
// A line that never ends (a stream that is never broken into lines) must stay
// cheap to append to, but the editor lays out and re-lays a whole paragraph at
// every change. So the text that ReplaceSel puts in is stored one shown
// (wrapped) line per paragraph: a long line is split where the view wraps it,
// by paragraph breaks that are marked as soft. They show exactly as the wrap
// they stand for, and Text() and every copy, cut or drag leave them out, so
// the text the operator sees and takes is the text that was put in.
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
    // where the view wraps them.
    void SplitWrappedLines(int from, int to);
};
