#pragma once

#include "platform/widgets/MemoText.h"
#include "platform/widgets/PlainGlyphs.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QTextLayout>
#include <QTimer>

#include <QHash>

#include <memory>
#include <optional>
#include <utility>

class TMemoAccessNotes;

// The classic multi-line edit control: plain text in which "\r\n" is a line
// break, wrapped at the view's width, text put in place of the selection as
// the one step that undo can take back, and a view scrolled like the
// control's scroll bar messages.
//
// The text and its wrapped rows live in a MemoText, which costs little more
// than the text and lays out again only what an edit changed; a new width or
// font is laid out a slice at a time from the event loop, the rows in view
// first. The view lays out the rows it shows when it paints them. Positions
// count a line break as one character.
class TMemo : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent = nullptr);

    // EM_REPLACESEL: replaces the selection with text, or inserts it at the
    // caret when nothing is selected; the caret ends after it. The insertion
    // is the only step that undo can take back afterwards.
    void ReplaceSel(const QString& text);
    // WM_VSCROLL with SB_BOTTOM: shows the end of the text; the caret stays.
    void ScrollToBottom();
    // The whole text, lines separated by "\n".
    QString Text() const;

    void clear();
    void setPlainText(const QString& text);
    void undo();
    bool isUndoAvailable() const { return undo_.has_value(); }
    void cut();
    void copy() const;
    void paste();
    void selectAll();

    // The caret is at position, the selection runs from anchor to it.
    qsizetype position() const { return caret_; }
    qsizetype anchor() const { return anchor_; }
    void setSelection(qsizetype anchor, qsizetype position);
    bool hasSelection() const { return anchor_ != caret_; }
    QString selectedText() const;

    // The rows the view shows the text in, each without its line break.
    qsizetype rowCount() const { return text_.RowCount(); }
    QString rowText(qsizetype row) const;
    // Rows are still being wrapped, a slice at a time from the event loop,
    // after a change of width or font or an edit that moved rows far past
    // it; those in view already are.
    bool isWrapping() const { return text_.Wrapping(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // What a screen reader reads and is told of: the text, caret and rows.
    friend class TMemoAccessible;
    friend class TMemoAccessNotes;

    // What the view keeps showing while rows are wrapped again: the text's
    // end, or the text at pos at its top.
    struct ViewAnchor {
        bool bottom;
        qsizetype pos;
    };

    // What undo puts back: the text the last edit took away, where, and how
    // long the text it put in is.
    struct Edit {
        qsizetype at;
        QString removed;
        qsizetype inserted;
        bool typed;
    };

    // What an input method composes: shown at the caret, not part of the
    // text.
    struct Preedit {
        QString text;
        // Where the input method shows its caret in it, if at all.
        int cursor = 0;
        bool cursorShown = true;
        // Over the pre-edit's characters, covering all of them.
        QList<QTextLayout::FormatRange> formats;
    };

    // Replaces the selection with text ('\n' line breaks), as the one step
    // undo takes back; typing goes on a typed step where it ended.
    void Change(qsizetype from, qsizetype to, const QString& text, bool typed);
    // Replaces the text between from and to as a step undo takes back; the
    // caret and the selection stay, moved with the text around them as a
    // text cursor moves.
    void ReplaceRange(qsizetype from, qsizetype to, const QString& text);
    // An input method's commit: the selection goes, then text takes the
    // place of length characters from start, counted from the caret.
    void Commit(const QString& text, qsizetype start, qsizetype length);
    // Replaces the text between from and to; the caret ends after it.
    void Apply(qsizetype from, qsizetype to, const QString& text);
    void InsertTyped(const QString& text);
    void RemoveSelection();
    // With show, scrolls the view to the caret; a drag leaves that to its
    // timer.
    void MoveCaret(qsizetype to, bool select, bool show = true);
    // One tick of a drag held off the view.
    void DragScroll();
    void EnsureCaretVisible();
    void UpdateWrap();
    ViewAnchor Anchor() const;
    // Wraps the rows in view first, the view kept on the anchor.
    void ShowWrapped(const ViewAnchor& anchor);
    // Wraps the rows in view that are not yet, and what an edit before
    // them left to wrap; true if it wrapped any.
    bool WrapShown();
    // Wraps the next slice of rows still to be wrapped.
    void WrapSome();
    void UpdateScrollBar();
    void UpdateRows(qsizetype first, qsizetype end);
    void RestartBlink();
    int VisibleRows() const;
    qreal RowY(qsizetype row) const;
    // Where the view shows row 0 while row top is the first in view.
    qreal Offset(int top) const;
    qsizetype RowAt(qreal y) const;
    qsizetype PositionAt(const QPoint& point) const;
    // The place in row nearest x, as a click there or Up and Down find it.
    qsizetype PositionIn(qsizetype row, qreal x) const;
    // Where a word step leaves the caret from pos, as Qt's editors step by
    // word: over a word or a run of separators, then over the spaces after
    // it; a line break is a step of its own.
    qsizetype NextWord(qsizetype pos) const;
    qsizetype PreviousWord(qsizetype pos) const;
    // The word a double-click at pos selects, found in its line.
    std::pair<qsizetype, qsizetype> WordAt(qsizetype pos) const;
    // The row laid out on one line, as it is painted.
    void LayOutRow(qsizetype row, QTextLayout& layout) const;
    void LayOutLine(const QString& text, QTextLayout& layout) const;
    // The caret's row with the pre-edit laid in at the caret.
    void LayOutCaretRow(QTextLayout& layout) const;
    // Where the caret's line starts and ends, looked for no further than
    // an input method's context from pos.
    qsizetype LineStart(qsizetype pos) const;
    qsizetype LineEnd(qsizetype pos) const;
    // How the font sets a hex log's characters, where it needs no shaping.
    const PlainGlyphs* Plain();
    qreal CaretX() const;
    // The caret's line in the viewport, in the pre-edit where that shows it.
    QRectF CaretRect() const;
    // The box of the character at pos, in the viewport.
    QRect CharRect(qsizetype pos) const;
    // The notes for screen readers while one listens, none otherwise.
    TMemoAccessNotes* AccessNotes();

    MemoText text_;
    qsizetype caret_ = 0;
    qsizetype anchor_ = 0;
    std::optional<Edit> undo_;
    qreal rowHeight_ = 1;
    Preedit preedit_;
    // Where Up and Down keep the caret, across short rows.
    std::optional<qreal> goalX_;
    bool caretShown_ = false;
    // The view's pixels were moved by a scroll that no paint has followed.
    bool scrolledUnpainted_ = false;
    QBasicTimer blink_;
    // Scrolls on while a drag holds the pointer off the view, at dragAt_.
    QBasicTimer dragScroll_;
    QPoint dragAt_;
    // Runs WrapSome from the event loop while rows are still to be wrapped.
    QTimer wrapTimer_;
    // The caret's blink period as it was when the focus came.
    int flashTime_ = 0;
    // Layouts of the rows last painted, by their text.
    QHash<QString, std::shared_ptr<QTextLayout>> shownRows_;
    // Looked at with the first row painted after a font change.
    std::optional<std::optional<PlainGlyphs>> plain_;
    TMemoAccessNotes* accessNotes_ = nullptr;
};
