/*
 * Answers a screen reader's questions about a TMemo and tells it what changed. TMemoAccessible
 * reads the memo's text, caret and selection directly, as its friend. It carries out selection,
 * caret and edit requests through the memo's setSelection and ReplaceRange. Unit takes lines and
 * paragraphs from the memo's rows, and leaves characters and words to Qt's default rules, run on a
 * TextPiece cut around the offset. TMemoAccessNotes gathers edits and caret moves and sends them
 * as text, caret and selection events, in that order, at most once per NoticeMs.
 */
#include "platform/widgets/TMemoAccessible.h"

#include "platform/widgets/TMemo.h"

#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

namespace {

// Screen readers are told of a streaming log at most this often: an event
// per read at a full line's 1,440 frames a second kept the UI thread busy
// answering the reader for seconds, and nobody hears faster than this.
constexpr int NoticeMs = 33;

// Qt's own rules for characters, words and sentences, run on a piece of
// the text rather than on all of it, which a long log would copy for every
// question.
class TextPiece : public QAccessibleTextInterface {
public:
    explicit TextPiece(QString text) : text_(std::move(text)) {}

    // Offsets here count from the start of the piece, not the memo; Unit adds the piece's start
    // back to them.
    QString text(int startOffset, int endOffset) const override { return text_.mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(text_.size()); }

    // Nothing else of the interface is asked by the rules above.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    QString text_;
};

// Only TMemo is answered; for any other class null is returned, so other factories or Qt's
// defaults answer it.
QAccessibleInterface* MemoFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("TMemo") && object && object->isWidgetType())
        return new TMemoAccessible(static_cast<TMemo*>(object));
    return nullptr;
}

} // namespace

TMemoAccessible::TMemoAccessible(TMemo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

void TMemoAccessible::Install()
{
    // A function-local static is set up on the first call alone, so the factory is installed once
    // however often Install runs; the comma yields true only to give the static a value.
    static const bool installed = (QAccessible::installFactory(MemoFactory), true);
    Q_UNUSED(installed);
}

TMemo* TMemoAccessible::Memo() const
{
    // The widget given to the constructor is always a TMemo, which is what makes the static cast
    // hold.
    return static_cast<TMemo*>(widget());
}

void* TMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The void pointer must point at the right base of this multiply inherited object, so each
    // interface is cast to before it is returned.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TMemoAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

QString TMemoAccessible::text(QAccessible::Text type) const
{
    // The value is the whole text, taken with Mid, whose second argument is an end position, not a
    // length.
    if (type == QAccessible::Value)
        return Memo()->text_.Mid(0, Memo()->text_.size());
    return QAccessibleWidget::text(type);
}

void TMemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    const TMemo* memo = Memo();
    // The memo has only selection 0; with nothing selected, both ends are reported as 0.
    if (selectionIndex != 0 || !memo->hasSelection()) {
        *startOffset = *endOffset = 0;
        return;
    }
    *startOffset = int(std::min(memo->anchor_, memo->caret_));
    *endOffset = int(std::max(memo->anchor_, memo->caret_));
}

int TMemoAccessible::selectionCount() const
{
    return Memo()->hasSelection() ? 1 : 0;
}

void TMemoAccessible::addSelection(int startOffset, int endOffset)
{
    // The memo has one selection: a new one takes its place.
    setSelection(0, startOffset, endOffset);
}

void TMemoAccessible::removeSelection(int selectionIndex)
{
    // Collapses the selection onto the caret, so the caret stays where it was.
    if (selectionIndex == 0)
        Memo()->setSelection(Memo()->position(), Memo()->position());
}

void TMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        Memo()->setSelection(startOffset, endOffset);
}

int TMemoAccessible::cursorPosition() const
{
    return int(Memo()->position());
}

void TMemoAccessible::setCursorPosition(int position)
{
    // Moving the caret this way also drops any selection.
    Memo()->setSelection(position, position);
}

QString TMemoAccessible::text(int startOffset, int endOffset) const
{
    const MemoText& text = Memo()->text_;
    // Start is clamped into the text and a negative end means the text's end; end never falls
    // before start. With 10 characters, (8, 20) gives 8 to 10, and (5, 3) gives an empty string at
    // 5.
    const qsizetype from = std::clamp<qsizetype>(startOffset, 0, text.size());
    const qsizetype to = endOffset < 0 ? text.size() : std::clamp<qsizetype>(endOffset, from, text.size());
    return text.Mid(from, to);
}

QString TMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const
{
    return Unit(offset, boundaryType, Side::Before, startOffset, endOffset);
}

QString TMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    return Unit(offset, boundaryType, Side::After, startOffset, endOffset);
}

QString TMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                      int* endOffset) const
{
    return Unit(offset, boundaryType, Side::At, startOffset, endOffset);
}

QString TMemoAccessible::Unit(int offset, QAccessible::TextBoundaryType boundaryType, Side side, int* startOffset,
                              int* endOffset) const
{
    const MemoText& text = Memo()->text_;
    const qsizetype size = text.size();
    // Offset -1 stands for the end of the text; any other offset outside it gives an empty string
    // with both offsets -1.
    if (offset == -1)
        offset = int(size);
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > size)
        return {};
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = int(size);
        return text.Mid(0, size);
    }

    // Lines are the rows the memo shows, each with its line break.
    const qsizetype lastRow = text.RowCount() - 1;
    // A row's end is the next row's start, so its line break is included; the last row ends at the
    // text's end.
    auto rowEnd = [&](qsizetype row) { return row < lastRow ? text.RowStart(row + 1) : size; };
    // A paragraph runs to its line break; a row starts one where the row
    // before it ends before its next start.
    auto paragraphStart = [&](qsizetype row) {
        // A row whose previous row ends exactly where it starts continues a wrapped line. For
        // example, if row 0 ends at 40 and row 1 starts at 40, both belong to one paragraph.
        while (row > 0 && text.RowEnd(row - 1) == text.RowStart(row))
            --row;
        return row;
    };
    auto paragraphEnd = [&](qsizetype row) {
        while (row < lastRow && text.RowEnd(row) == text.RowStart(row + 1))
            ++row;
        return row;
    };
    auto unit = [&](qsizetype from, qsizetype to) {
        *startOffset = int(from);
        *endOffset = int(to);
        return text.Mid(from, to);
    };

    const qsizetype row = text.RowOf(offset);
    switch (boundaryType) {
    case QAccessible::LineBoundary: {
        // Before and After move one row. Past the first or last row they give an empty unit at the
        // offset itself.
        const qsizetype target = side == Side::Before ? row - 1 : side == Side::After ? row + 1 : row;
        if (target < 0 || target > lastRow)
            return unit(offset, offset);
        return unit(text.RowStart(target), rowEnd(target));
    }
    case QAccessible::SentenceBoundary:
        // Qt's sentence rule never ends at the text's end in Qt 6.4; a log
        // has no sentences but its lines.
    case QAccessible::ParagraphBoundary: {
        // The paragraph holding the offset; Before steps to the one ending just above its first
        // row, After to the one starting below its last row. The result runs from that paragraph's
        // first row to the end of its last row, including its line break.
        qsizetype first = paragraphStart(row);
        if (side == Side::Before) {
            if (first == 0)
                return unit(offset, offset);
            first = paragraphStart(first - 1);
        } else if (side == Side::After) {
            const qsizetype last = paragraphEnd(row);
            if (last == lastRow)
                return unit(offset, offset);
            first = last + 1;
        }
        return unit(text.RowStart(first), rowEnd(paragraphEnd(first)));
    }
    default: {
        // Characters and words from the row and its neighbours: no word
        // runs across more than a row.
        const qsizetype from = text.RowStart(std::max<qsizetype>(0, row - 1));
        const qsizetype to = rowEnd(std::min(lastRow, row + 1));
        const TextPiece piece(text.Mid(from, to));
        int start = -1;
        int end = -1;
        const int at = int(offset - from);
        const QString found = side == Side::Before ? piece.textBeforeOffset(at, boundaryType, &start, &end)
                              : side == Side::After ? piece.textAfterOffset(at, boundaryType, &start, &end)
                                                    : piece.textAtOffset(at, boundaryType, &start, &end);
        *startOffset = start < 0 ? start : int(from) + start;
        *endOffset = end < 0 ? end : int(from) + end;
        return found;
    }
    }
}

int TMemoAccessible::characterCount() const
{
    return int(Memo()->text_.size());
}

QRect TMemoAccessible::characterRect(int offset) const
{
    const TMemo* memo = Memo();
    if (offset < 0 || offset >= memo->text_.size())
        return {};
    // CharRect is in viewport coordinates; the reader wants screen coordinates, so only the corner
    // is mapped and the size is kept.
    const QRect rect = memo->CharRect(offset);
    return QRect(memo->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TMemoAccessible::offsetAtPoint(const QPoint& point) const
{
    const TMemo* memo = Memo();
    // The reader gives a screen point; a point outside the viewport has no position, so -1 is
    // returned.
    const QPoint at = memo->viewport()->mapFromGlobal(point);
    if (!memo->viewport()->rect().contains(at))
        return -1;
    return int(memo->PositionAt(at));
}

void TMemoAccessible::scrollToSubstring(int startIndex, int)
{
    TMemo* memo = Memo();
    const qsizetype row = memo->text_.RowOf(std::clamp<qsizetype>(startIndex, 0, memo->text_.size()));
    QScrollBar* bar = memo->verticalScrollBar();
    // The scroll bar counts rows. The start's row is brought to the top only when it is outside
    // the rows in view, so a row already shown does not move.
    if (row < bar->value() || row >= bar->value() + memo->VisibleRows())
        bar->setValue(int(row));
}

QString TMemoAccessible::attributes(int, int* startOffset, int* endOffset) const
{
    // One font and colour for all of the text.
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void TMemoAccessible::deleteText(int startOffset, int endOffset)
{
    // Deleting and inserting both go through replaceText, so each becomes one undoable step.
    replaceText(startOffset, endOffset, QString());
}

void TMemoAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void TMemoAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    // As Qt's editors do, with a cursor of its own: the operator's caret
    // and selection stay.
    TMemo* memo = Memo();
    // Offsets may arrive reversed or out of range: on 10 characters, (12, 5) becomes 5 to 10.
    const qsizetype from = std::clamp<qsizetype>(std::min(startOffset, endOffset), 0, memo->text_.size());
    const qsizetype to = std::clamp<qsizetype>(std::max(startOffset, endOffset), from, memo->text_.size());
    memo->ReplaceRange(from, to, text);
}

// The notes are the memo's child, so they are deleted with it. Starting from the current caret
// means the first notice tells only a real move.
TMemoAccessNotes::TMemoAccessNotes(TMemo* memo) : QObject(memo), memo_(memo), caret_(memo->caret_) {}

std::pair<qsizetype, qsizetype> TMemoAccessNotes::Selection() const
{
    if (!memo_->hasSelection())
        return {-1, -1};
    return {std::min(memo_->anchor_, memo_->caret_), std::max(memo_->anchor_, memo_->caret_)};
}

void TMemoAccessNotes::Edited(qsizetype from, qsizetype removed, qsizetype inserted)
{
    // The pending insertion's end in the current text.
    const qsizetype end = from_ + inserted_;
    if (removed_ == 0 && inserted_ == 0) {
        from_ = from;
        removed_ = removed;
        inserted_ = inserted;
    } else if (from <= end && from + removed >= from_) {
        // Touches what is not yet told: both become one change, from the
        // first character either touches to the last.
        const qsizetype first = std::min(from_, from);
        const qsizetype last = std::max(end, from + removed);
        // Old length: the merged span, less the pending insertion, plus what that insertion
        // replaced. Typing "abc" at 10 (from_ 10, inserted_ 3), then one more character at 13,
        // gives first 10, last 13, removed_ 0 and inserted_ 4.
        removed_ = last - first - inserted_ + removed_;
        inserted_ = last - first - removed + inserted;
        from_ = first;
    } else {
        // A separate edit sends the pending one first, while the memo still holds its inserted
        // text, since Edited comes before the memo changes.
        SendText();
        from_ = from;
        removed_ = removed;
        inserted_ = inserted;
    }
    Schedule();
}

void TMemoAccessNotes::CaretMoved()
{
    Schedule();
}

void TMemoAccessNotes::Schedule()
{
    // The timer starts only when idle, so a steady stream is told every NoticeMs instead of being
    // put off for as long as edits keep coming.
    if (!timer_.isActive())
        timer_.start(NoticeMs, this);
}

void TMemoAccessNotes::timerEvent(QTimerEvent* event)
{
    // Timers other than the notice timer go to the base class.
    if (event->timerId() != timer_.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Stopping makes each notice fire once. The text goes first, so the caret and selection
    // offsets sent next refer to the edited text.
    timer_.stop();
    SendText();
    const qsizetype caret = memo_->caret_;
    const auto [selFrom, selTo] = Selection();
    if (caret != caret_) {
        caret_ = caret;
        QAccessibleTextCursorEvent moved(memo_, int(caret));
        QAccessible::updateAccessibility(&moved);
    }
    if (selFrom != selFrom_ || selTo != selTo_) {
        selFrom_ = selFrom;
        selTo_ = selTo;
        QAccessibleTextSelectionEvent selection(memo_, int(selFrom), int(selTo));
        selection.setCursorPosition(int(caret));
        QAccessible::updateAccessibility(&selection);
    }
}

void TMemoAccessNotes::SendText()
{
    const qsizetype at = from_;
    const qsizetype removed = removed_;
    const qsizetype inserted = inserted_;
    // Pending counts are cleared before anything is sent, so an empty change returns early and
    // later edits start afresh.
    removed_ = inserted_ = 0;
    if (removed == 0 && inserted == 0)
        return;
    // What was removed is gone from the memo; as Qt's editors do, its
    // length is told in spaces.
    const QString gone(removed, u' ');
    // The inserted text is read from the memo as it is now; the merging in Edited keeps it at at.
    const QString put = memo_->text_.Mid(at, at + inserted);
    if (removed == 0) {
        QAccessibleTextInsertEvent event(memo_, int(at), put);
        QAccessible::updateAccessibility(&event);
    } else if (inserted == 0) {
        QAccessibleTextRemoveEvent event(memo_, int(at), gone);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleTextUpdateEvent event(memo_, int(at), gone, put);
        QAccessible::updateAccessibility(&event);
    }
}
