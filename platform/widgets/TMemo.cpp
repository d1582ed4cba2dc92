#include "platform/widgets/TMemo.h"

#include "platform/widgets/SteadyScrollBar.h"
#include "platform/widgets/TMemoAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Space between the frame and the text, as the plain text editor keeps.
constexpr int Margin = 4;

// Rows still to be wrapped are wrapped this many characters at a time for
// about this long before the event loop runs again.
constexpr qsizetype WrapChars = 8192;
constexpr int WrapSliceMs = 10;
// Rows in view that an edit before them moved are wrapped before they show
// when no more than this is to be wrapped before the view's end.
constexpr qsizetype ShownWrapChars = 4 * WrapChars;

// What a hex log is fed: rows of them are drawn without shaping.
constexpr QStringView HexCharacters = u"0123456789ABCDEF ";

// How much of the caret's line, either way, an input method is given, as
// the plain text editor gives it the text before and after its cursor: an
// endless stream's line would be copied whole at every caret move.
constexpr qsizetype InputContext = 1024;

// Line breaks of pasted or inserted text as the text keeps them.
QString WithLineFeeds(const QString& text)
{
    // One pass into one allocation: the log hands over a batch at every read.
    QString lines(text.size(), Qt::Uninitialized);
    QChar* out = lines.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            *out++ = text[i];
            continue;
        }
        *out++ = u'\n';
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    lines.truncate(out - lines.constData());
    return lines;
}

// Word steps look at the line this many characters at a time, so that a
// step in an endless line costs what it steps over.
constexpr qsizetype WordPiece = 256;

// Whether Qt's editors step over c as they step over '.' or '-': as a run
// of its own between words.
bool SeparatesWords(QChar c)
{
    const QTextLayout probe(QStringLiteral("a") + c);
    return probe.previousCursorPosition(2, QTextLayout::SkipWords) == 1;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
    connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this,
            [this](int flashTime) { flashTime_ = flashTime; });
    verticalScrollBar()->setSingleStep(1);
    wrapTimer_.setInterval(0);
    connect(&wrapTimer_, &QTimer::timeout, this, &TMemo::WrapSome);
    UpdateWrap();
    TMemoAccessible::Install();
}

void TMemo::ReplaceSel(const QString& text)
{
    Change(std::min(anchor_, caret_), std::max(anchor_, caret_), WithLineFeeds(text), false);
}

void TMemo::ScrollToBottom()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

QString TMemo::Text() const
{
    return text_.Mid(0, text_.size());
}

void TMemo::clear()
{
    if (TMemoAccessNotes* notes = AccessNotes())
        notes->Edited(0, text_.size(), 0);
    text_.Clear();
    caret_ = anchor_ = 0;
    undo_.reset();
    goalX_.reset();
    UpdateScrollBar();
    viewport()->update();
}

void TMemo::setPlainText(const QString& text)
{
    clear();
    const QString lines = WithLineFeeds(text);
    if (TMemoAccessNotes* notes = AccessNotes())
        notes->Edited(0, 0, lines.size());
    text_.Replace(0, 0, lines);
    UpdateScrollBar();
}

void TMemo::undo()
{
    if (!undo_)
        return;
    const Edit edit = *undo_;
    undo_.reset();
    Apply(edit.at, edit.at + edit.inserted, edit.removed);
    EnsureCaretVisible();
}

void TMemo::cut()
{
    if (!hasSelection())
        return;
    copy();
    RemoveSelection();
}

void TMemo::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TMemo::paste()
{
    const QString text = WithLineFeeds(QGuiApplication::clipboard()->text());
    if (!text.isEmpty())
        InsertTyped(text);
}

void TMemo::selectAll()
{
    setSelection(0, text_.size());
}

void TMemo::setSelection(qsizetype anchor, qsizetype position)
{
    anchor_ = std::clamp<qsizetype>(anchor, 0, text_.size());
    MoveCaret(position, true);
    goalX_.reset();
}

QString TMemo::selectedText() const
{
    return text_.Mid(std::min(anchor_, caret_), std::max(anchor_, caret_));
}

QString TMemo::rowText(qsizetype row) const
{
    return text_.Mid(text_.RowStart(row), text_.RowEnd(row));
}

void TMemo::paintEvent(QPaintEvent* event)
{
    scrolledUnpainted_ = false;
    if (WrapShown())
        viewport()->update(); // rows above the painted ones may have moved too
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect area = event->rect();
    const qsizetype selFrom = std::min(anchor_, caret_);
    const qsizetype selTo = std::max(anchor_, caret_);
    const qsizetype caretRow = hasFocus() && caretShown_ ? text_.RowOf(caret_) : -1;
    const qsizetype preeditRow = preedit_.text.isEmpty() ? -1 : text_.RowOf(caret_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    // Rows keep their layouts while they stay in view with the same text.
    QHash<QString, std::shared_ptr<QTextLayout>> shown;
    const qsizetype firstPainted = RowAt(area.top());
    const qsizetype lastPainted = RowAt(area.bottom());
    for (qsizetype row = RowAt(0); row <= RowAt(viewport()->height()); ++row) {
        const bool painted = row >= firstPainted && row <= lastPainted;
        const QString text = rowText(row);
        std::shared_ptr<QTextLayout> layout = row == preeditRow ? nullptr : shownRows_.value(text);
        if (!layout) {
            if (!painted)
                continue;
            // A new row of a log, unselected and without the caret.
            const qsizetype start = text_.RowStart(row);
            const bool plain =
                row != caretRow && row != preeditRow && (selFrom >= text_.RowEnd(row) || selTo <= start);
            if (const PlainGlyphs* glyphs = plain ? Plain() : nullptr) {
                if (const std::optional<QGlyphRun> run = glyphs->Run(text)) {
                    painter.drawGlyphRun(QPointF(Margin, RowY(row)), *run);
                    continue;
                }
            }
            layout = std::make_shared<QTextLayout>();
            // Keeps the shaped glyphs, which the layout throws away by default.
            layout->setCacheEnabled(true);
            if (row == preeditRow)
                LayOutCaretRow(*layout);
            else
                LayOutRow(row, *layout);
        }
        if (row != preeditRow)
            shown.insert(text, layout);
        if (!painted)
            continue;
        const qsizetype start = text_.RowStart(row);
        const qsizetype end = text_.RowEnd(row);
        // The pre-edit stands at the caret, where a selection ends.
        const int caretAt = int(caret_ - start);
        const int preedit = row == preeditRow ? int(preedit_.text.size()) : 0;
        QList<QTextLayout::FormatRange> selection;
        if (selFrom < end && selTo > start) {
            int from = int(std::max(selFrom, start) - start);
            int to = int(std::min(selTo, end) - start);
            from += from >= caretAt ? preedit : 0;
            to += to > caretAt ? preedit : 0;
            selection.append({from, to - from, selected});
        }
        const QPointF at(Margin, RowY(row));
        layout->draw(&painter, at, selection);
        if (row == caretRow && preedit_.cursorShown)
            layout->drawCursor(&painter, at, caretAt + preedit_.cursor);
    }
    shownRows_ = std::move(shown);
}

void TMemo::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateWrap();
}

void TMemo::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        shownRows_.clear();
        plain_.reset();
        UpdateWrap();
    }
}

void TMemo::scrollContentsBy(int, int dy)
{
    updateMicroFocus(Qt::ImCursorRectangle);
    // A log scrolled by a row per read keeps the pixels of the rows still
    // shown and paints only those scrolled in; once between two paints, as
    // scrolls that come faster than paints cost less painted together.
    const int top = verticalScrollBar()->value();
    const qreal shift = Offset(top) - Offset(top + dy);
    if (scrolledUnpainted_ || shift != std::round(shift) || std::abs(shift) >= viewport()->height()) {
        viewport()->update();
        return;
    }
    scrolledUnpainted_ = true;
    viewport()->scroll(0, int(shift));
}

void TMemo::keyPressEvent(QKeyEvent* event)
{
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const qsizetype row = text_.RowOf(caret_);
    // Up, Down and the page keys go to the row's place nearest where the
    // caret first stood.
    auto toRow = [&](qsizetype target) {
        target = std::clamp<qsizetype>(target, 0, text_.RowCount() - 1);
        if (!goalX_)
            goalX_ = CaretX();
        const qreal x = *goalX_;
        MoveCaret(PositionIn(target, x), select);
        goalX_ = x;
    };
    // Word steps; with no selection the word keys delete what the step
    // passes over.
    const auto deleteTo = [&](qsizetype other) {
        if (!hasSelection())
            anchor_ = other;
        RemoveSelection();
    };
    if (event == QKeySequence::Undo)
        undo();
    else if (event == QKeySequence::MoveToNextWord || event == QKeySequence::SelectNextWord)
        MoveCaret(NextWord(caret_), event == QKeySequence::SelectNextWord);
    else if (event == QKeySequence::MoveToPreviousWord || event == QKeySequence::SelectPreviousWord)
        MoveCaret(PreviousWord(caret_), event == QKeySequence::SelectPreviousWord);
    else if (event == QKeySequence::DeleteEndOfWord)
        deleteTo(NextWord(caret_));
    else if (event == QKeySequence::DeleteStartOfWord)
        deleteTo(PreviousWord(caret_));
    else if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::Cut)
        cut();
    else if (event == QKeySequence::Paste)
        paste();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else {
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool left = event->key() == Qt::Key_Left;
            if (hasSelection() && !select) {
                MoveCaret(left ? std::min(anchor_, caret_) : std::max(anchor_, caret_), false);
            } else {
                qsizetype to = caret_ + (left ? -1 : 1);
                if (to > 0 && to < text_.size() && text_.Mid(to, to + 1)[0].isLowSurrogate())
                    to += left ? -1 : 1;
                MoveCaret(to, select);
            }
            break;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // With Ctrl they are no keys of an edit control.
            if (control) {
                event->ignore();
                return;
            }
            if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
                toRow(row + (event->key() == Qt::Key_Up ? -1 : 1));
            } else {
                const int step = event->key() == Qt::Key_PageUp ? -VisibleRows() : VisibleRows();
                verticalScrollBar()->setValue(verticalScrollBar()->value() + step);
                toRow(row + step);
            }
            return;
        case Qt::Key_Home:
            MoveCaret(control ? 0 : text_.RowStart(row), select);
            break;
        case Qt::Key_End: {
            qsizetype end = text_.RowEnd(row);
            // A row broken at a space ends before it; one broken inside a
            // word or between ideographs ends where the next row starts.
            if (row + 1 < text_.RowCount() && end == text_.RowStart(row + 1) && end > text_.RowStart(row)
                && text_.Mid(end - 1, end)[0].isSpace())
                --end;
            MoveCaret(control ? text_.size() : end, select);
            break;
        }
        case Qt::Key_Backspace:
        case Qt::Key_Delete: {
            const bool back = event->key() == Qt::Key_Backspace;
            // Ctrl deletes a word and Shift+Delete cuts (above); Shift+Backspace
            // is Backspace, other modifiers make no edit key. The keypad's
            // Delete is Delete, as key sequences see it.
            const Qt::KeyboardModifiers held =
                event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
            if (held & ~(back ? Qt::ShiftModifier : Qt::NoModifier)) {
                event->ignore();
                return;
            }
            if (!hasSelection()) {
                qsizetype other = caret_ + (back ? -1 : 1);
                if (other > 0 && other < text_.size() && text_.Mid(other, other + 1)[0].isLowSurrogate())
                    other += back ? -1 : 1;
                if (other < 0 || other > text_.size())
                    break;
                anchor_ = other;
            }
            RemoveSelection();
            break;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            InsertTyped(QStringLiteral("\n"));
            break;
        default: {
            const QString text = event->text();
            if (text.isEmpty() || control
                || std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; })) {
                event->ignore();
                return;
            }
            InsertTyped(text);
            break;
        }
        }
    }
    goalX_.reset();
    event->accept();
}

void TMemo::inputMethodEvent(QInputMethodEvent* event)
{
    // Taken as the plain text editor takes it: new input replaces the
    // selection, then attributes set the pre-edit's look and caret.
    const bool input = !event->commitString().isEmpty() || event->preeditString() != preedit_.text
                       || event->replacementLength() > 0;
    if (!input && event->attributes().isEmpty()) {
        event->ignore();
        return;
    }
    UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
    if (input) {
        if (!event->commitString().isEmpty() || event->replacementLength() > 0)
            Commit(WithLineFeeds(event->commitString()), event->replacementStart(), event->replacementLength());
        else
            RemoveSelection();
        preedit_.text = event->preeditString();
    }
    preedit_.cursor = int(preedit_.text.size());
    preedit_.cursorShown = true;
    QList<QTextLayout::FormatRange> formats;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Selection) {
            const qsizetype start = LineStart(caret_) + attribute.start;
            setSelection(start, start + attribute.length);
        } else if (attribute.type == QInputMethodEvent::Cursor) {
            preedit_.cursor = std::clamp(attribute.start, 0, int(preedit_.text.size()));
            preedit_.cursorShown = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            QTextCharFormat format;
            format.merge(qvariant_cast<QTextFormat>(attribute.value));
            formats.append({attribute.start, attribute.length, format});
        }
    }
    // The rest of the pre-edit gets the text's own format: the editor sets
    // the pre-edit apart from the text around it, as a run of its own.
    std::stable_sort(formats.begin(), formats.end(),
                     [](const QTextLayout::FormatRange& a, const QTextLayout::FormatRange& b) { return a.start < b.start; });
    preedit_.formats.clear();
    int covered = 0;
    for (const QTextLayout::FormatRange& range : formats) {
        if (range.start > covered)
            preedit_.formats.append({covered, range.start - covered, QTextCharFormat()});
        preedit_.formats.append(range);
        covered = range.start + range.length;
    }
    if (covered < preedit_.text.size())
        preedit_.formats.append({covered, int(preedit_.text.size()) - covered, QTextCharFormat()});
    if (!event->preeditString().isEmpty() || !event->commitString().isEmpty() || !event->attributes().isEmpty())
        EnsureCaretVisible();
    RestartBlink();
    updateMicroFocus();
    event->accept();
}

QVariant TMemo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImReadOnly:
        return false;
    case Qt::ImCursorRectangle:
        return CaretRect().translated(viewport()->pos());
    // Positions count from the start of the caret's line.
    case Qt::ImCursorPosition:
        return int(caret_ - LineStart(caret_));
    case Qt::ImAnchorPosition:
        return int(anchor_ - LineStart(caret_));
    case Qt::ImAbsolutePosition:
        return int(caret_);
    case Qt::ImSurroundingText:
        return text_.Mid(LineStart(caret_), LineEnd(caret_));
    case Qt::ImCurrentSelection:
        return selectedText().replace(u'\n', QChar::ParagraphSeparator);
    // Whole lines each way, up to the context's length.
    case Qt::ImTextBeforeCursor: {
        qsizetype from = LineStart(caret_);
        while (from > 0 && caret_ - from < InputContext)
            from = LineStart(from - 1);
        return text_.Mid(from, caret_);
    }
    case Qt::ImTextAfterCursor: {
        qsizetype to = LineEnd(caret_);
        while (to < text_.size() && to - caret_ < InputContext)
            to = LineEnd(to + 1);
        return text_.Mid(caret_, to);
    }
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TMemo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !preedit_.text.isEmpty()) {
        // The composition ends where it is before the caret goes; what the
        // input method does not commit is dropped.
        QGuiApplication::inputMethod()->commit();
        preedit_ = Preedit();
        UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
    }
    const qsizetype pos = PositionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        MoveCaret(pos, event->modifiers() & Qt::ShiftModifier);
        goalX_.reset();
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        setSelection(pos, pos);
        const QString text = WithLineFeeds(QGuiApplication::clipboard()->text(QClipboard::Selection));
        if (!text.isEmpty())
            InsertTyped(text);
    }
}

void TMemo::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The selection follows the pointer; off the view, a timer scrolls on.
    dragAt_ = event->position().toPoint();
    MoveCaret(PositionAt(dragAt_), true, false);
    if (viewport()->rect().contains(dragAt_))
        dragScroll_.stop();
    else if (!dragScroll_.isActive())
        dragScroll_.start(100, this);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragScroll_.isActive()) {
        dragScroll_.stop();
        EnsureCaretVisible();
    }
    if (event->button() == Qt::LeftButton && hasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [from, to] = WordAt(PositionAt(event->position().toPoint()));
    setSelection(from, to);
}

void TMemo::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(tr("&Undo"), QKeySequence::Undo, this, &TMemo::undo)->setEnabled(isUndoAvailable());
    menu.addSeparator();
    menu.addAction(tr("Cu&t"), QKeySequence::Cut, this, &TMemo::cut)->setEnabled(hasSelection());
    menu.addAction(tr("&Copy"), QKeySequence::Copy, this, &TMemo::copy)->setEnabled(hasSelection());
    menu.addAction(tr("&Paste"), QKeySequence::Paste, this, &TMemo::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu.addAction(tr("Delete"), this, &TMemo::RemoveSelection)->setEnabled(hasSelection());
    menu.addSeparator();
    menu.addAction(tr("Select All"), QKeySequence::SelectAll, this, &TMemo::selectAll)
        ->setEnabled(text_.size() > 0);
    menu.exec(event->globalPos());
}

void TMemo::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Asked of the platform's theme here and kept: an insertion at every read
    // restarts the blink.
    flashTime_ = QApplication::cursorFlashTime();
    RestartBlink();
    if (hasSelection())
        viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    blink_.stop();
    caretShown_ = false;
    UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
    if (hasSelection())
        viewport()->update();
}

void TMemo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == dragScroll_.timerId()) {
        DragScroll();
        return;
    }
    if (event->timerId() != blink_.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
    UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
}

void TMemo::Change(qsizetype from, qsizetype to, const QString& text, bool typed)
{
    if (typed && undo_ && undo_->typed && from == to && from == undo_->at + undo_->inserted)
        undo_->inserted += text.size();
    else
        undo_ = Edit{from, text_.Mid(from, to), text.size(), typed};
    Apply(from, to, text);
}

void TMemo::ReplaceRange(qsizetype from, qsizetype to, const QString& text)
{
    const QString lines = WithLineFeeds(text);
    // What the removal covered goes to its start; what stands at or after
    // the insertion moves on by it.
    const auto moved = [&](qsizetype pos) {
        pos = pos > to ? pos - (to - from) : std::min(pos, from);
        return pos >= from ? pos + lines.size() : pos;
    };
    const qsizetype anchor = moved(anchor_);
    const qsizetype caret = moved(caret_);
    Change(from, to, lines, false);
    anchor_ = anchor;
    caret_ = caret;
    if (hasSelection())
        viewport()->update();
    RestartBlink();
    updateMicroFocus();
}

void TMemo::Commit(const QString& text, qsizetype start, qsizetype length)
{
    const qsizetype selFrom = std::min(anchor_, caret_);
    const qsizetype selTo = std::max(anchor_, caret_);
    // The replaced characters in the text without the selection, then in
    // the text as it is; what lies between them and the selection stays.
    const qsizetype rest = text_.size() - (selTo - selFrom);
    const qsizetype from = std::clamp<qsizetype>(selFrom + start, 0, rest);
    const qsizetype to = std::clamp<qsizetype>(from + length, from, rest);
    const qsizetype fromHere = from <= selFrom ? from : from + selTo - selFrom;
    const qsizetype toHere = to < selFrom ? to : to + selTo - selFrom;
    if (toHere < selFrom) {
        Change(fromHere, selTo, text + text_.Mid(toHere, selFrom), true);
    } else if (fromHere > selTo) {
        // After the caret, which stays.
        Change(selFrom, toHere, text_.Mid(selTo, fromHere) + text, true);
        caret_ = anchor_ = selFrom;
        RestartBlink();
        updateMicroFocus();
    } else {
        Change(std::min(fromHere, selFrom), std::max(toHere, selTo), text, true);
    }
    EnsureCaretVisible();
}

void TMemo::Apply(qsizetype from, qsizetype to, const QString& text)
{
    UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
    const qsizetype rows = text_.RowCount();
    if (TMemoAccessNotes* notes = AccessNotes())
        notes->Edited(from, to - from, text.size());
    text_.Replace(from, to, text);
    caret_ = anchor_ = from + text.size();
    goalX_.reset();
    UpdateRows(text_.firstChanged, rows == text_.RowCount() ? text_.endChanged : LLONG_MAX);
    UpdateScrollBar();
    if (text_.Wrapping())
        wrapTimer_.start();
    RestartBlink();
    updateMicroFocus();
}

void TMemo::InsertTyped(const QString& text)
{
    Change(std::min(anchor_, caret_), std::max(anchor_, caret_), text, true);
    EnsureCaretVisible();
}

void TMemo::RemoveSelection()
{
    if (!hasSelection())
        return;
    Change(std::min(anchor_, caret_), std::max(anchor_, caret_), QString(), false);
    EnsureCaretVisible();
}

void TMemo::MoveCaret(qsizetype to, bool select, bool show)
{
    TMemoAccessNotes* notes = AccessNotes();
    UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
    const bool hadSelection = hasSelection();
    caret_ = std::clamp<qsizetype>(to, 0, text_.size());
    if (!select)
        anchor_ = caret_;
    if (hadSelection || hasSelection())
        viewport()->update();
    if (show)
        EnsureCaretVisible();
    RestartBlink();
    updateMicroFocus();
    if (notes)
        notes->CaretMoved();
}

void TMemo::DragScroll()
{
    // As the plain text editor: the selection goes to the pointer, then the
    // view moves a row, the sooner the further the pointer is off it.
    MoveCaret(PositionAt(dragAt_), true, false);
    const QRect view = viewport()->rect();
    const int beyondY = std::max(dragAt_.y() - view.top(), view.bottom() - dragAt_.y()) - view.height();
    const int beyondX = std::max(dragAt_.x() - view.left(), view.right() - dragAt_.x()) - view.width();
    const int beyond = std::max({7, beyondX, beyondY});
    dragScroll_.start(4900 / (beyond * beyond), this);
    if (beyondY > 0)
        verticalScrollBar()->triggerAction(dragAt_.y() < view.center().y() ? QAbstractSlider::SliderSingleStepSub
                                                                           : QAbstractSlider::SliderSingleStepAdd);
}

void TMemo::EnsureCaretVisible()
{
    const qsizetype row = text_.RowOf(caret_);
    QScrollBar* bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(int(row));
    else if (row >= bar->value() + VisibleRows())
        bar->setValue(int(row - VisibleRows() + 1));
}

void TMemo::UpdateWrap()
{
    QTextLayout sample(QStringLiteral("0"), font());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    rowHeight_ = line.height();
    const ViewAnchor anchor = Anchor();
    text_.SetWrap(font(), viewport()->width() - 2 * Margin);
    ShowWrapped(anchor);
    WrapSome();
}

TMemo::ViewAnchor TMemo::Anchor() const
{
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= bar->maximum())
        return {true, 0};
    return {false, text_.RowStart(std::min<qsizetype>(bar->value(), text_.RowCount() - 1))};
}

void TMemo::ShowWrapped(const ViewAnchor& anchor)
{
    QScrollBar* bar = verticalScrollBar();
    do {
        UpdateScrollBar();
        bar->setValue(anchor.bottom ? bar->maximum() : int(text_.RowOf(anchor.pos)));
    } while (WrapShown());
}

bool TMemo::WrapShown()
{
    bool wrapped = false;
    for (qsizetype row = RowAt(0); text_.Wrapping() && row <= RowAt(viewport()->height()); ++row)
        wrapped = text_.WrapRow(row) || wrapped;
    if (text_.Wrapping())
        wrapped = text_.WrapPendingBefore(text_.RowEnd(RowAt(viewport()->height())), ShownWrapChars) || wrapped;
    return wrapped;
}

void TMemo::WrapSome()
{
    // The rows before the view change their count as they are wrapped.
    const ViewAnchor anchor = Anchor();
    QElapsedTimer slice;
    slice.start();
    while (text_.WrapPending(WrapChars) && slice.elapsed() < WrapSliceMs) {
    }
    ShowWrapped(anchor);
    viewport()->update();
    if (text_.Wrapping())
        wrapTimer_.start();
    else
        wrapTimer_.stop();
}

void TMemo::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(VisibleRows());
    const int maximum = int(std::max<qsizetype>(0, text_.RowCount() - VisibleRows()));
    // The scroll area answers every range change with a queued re-layout,
    // which only places bars that may come and go with the range. A log
    // growing by a row per read would post one per read. A range that keeps
    // the value leaves no other signal to lose.
    const bool fixedBars = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
                           && horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                           && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, bar);
    const bool wasBlocked = bar->blockSignals(bar->signalsBlocked() || (fixedBars && bar->value() <= maximum));
    bar->setRange(0, maximum);
    bar->blockSignals(wasBlocked);
}

void TMemo::UpdateRows(qsizetype first, qsizetype end)
{
    const int top = int(std::floor(RowY(first)));
    const int bottom = end == LLONG_MAX ? viewport()->height() : int(std::ceil(RowY(end)));
    if (bottom > 0 && top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), bottom - top);
}

void TMemo::RestartBlink()
{
    caretShown_ = true;
    if (hasFocus() && flashTime_ > 0)
        blink_.start(flashTime_ / 2, this);
    else
        blink_.stop();
    UpdateRows(text_.RowOf(caret_), text_.RowOf(caret_) + 1);
}

int TMemo::VisibleRows() const
{
    return std::max(1, int((viewport()->height() - 2 * Margin - 1) / rowHeight_));
}

qreal TMemo::RowY(qsizetype row) const
{
    return Offset(verticalScrollBar()->value()) + qreal(row) * rowHeight_;
}

qreal TMemo::Offset(int top) const
{
    return (top == 0 ? Margin : 0) - qreal(top) * rowHeight_;
}

qsizetype TMemo::RowAt(qreal y) const
{
    const int top = verticalScrollBar()->value();
    const qsizetype row = top + qsizetype(std::floor((y - (top == 0 ? Margin : 0)) / rowHeight_));
    return std::clamp<qsizetype>(row, 0, text_.RowCount() - 1);
}

qsizetype TMemo::PositionAt(const QPoint& point) const
{
    return PositionIn(RowAt(point.y()), point.x() - Margin);
}

qsizetype TMemo::PositionIn(qsizetype row, qreal x) const
{
    QTextLayout layout;
    LayOutRow(row, layout);
    const qsizetype start = text_.RowStart(row);
    // Right of a wrapped row's last character but the spaces it broke at,
    // the caret goes before the row's last character, as Qt's editors put
    // it there. A tab is no such space: it reaches to its tab stop.
    const QString text = layout.text();
    const QTextLine line = layout.lineAt(0);
    qsizetype shown = text.size();
    while (shown > 0 && text[shown - 1].isSpace() && text[shown - 1] != u'\t')
        --shown;
    if (x >= line.cursorToX(int(shown))) {
        if (row + 1 < text_.RowCount() && text_.RowEnd(row) == text_.RowStart(row + 1))
            return start + layout.previousCursorPosition(int(text.size()));
        // Spaces ending a line that do not all fit in the width hang past
        // its edge, and the caret goes after them from anywhere right of
        // the last character, as in Qt's editors.
        if (line.cursorToX(int(text.size())) > text_.Width())
            return start + text.size();
    }
    return start + line.xToCursor(x);
}

qsizetype TMemo::NextWord(qsizetype pos) const
{
    if (pos >= text_.size())
        return text_.size();
    if (text_.Mid(pos, pos + 1)[0] == u'\n')
        return pos + 1;
    for (;;) {
        QString piece = text_.Mid(pos, std::min(text_.size(), pos + WordPiece));
        const qsizetype lineBreak = piece.indexOf(u'\n');
        const bool lineEnds = lineBreak >= 0 || pos + piece.size() == text_.size();
        if (lineBreak >= 0)
            piece.truncate(lineBreak);
        else if (!lineEnds && piece.back().isHighSurrogate())
            piece.chop(1);
        const int to = QTextLayout(piece).nextCursorPosition(0, QTextLayout::SkipWords);
        if (to < piece.size() || lineEnds)
            return pos + to;
        // The step goes on in the next piece, which starts with the last
        // character stepped over to go on as it went.
        pos += to - 1;
    }
}

qsizetype TMemo::PreviousWord(qsizetype pos) const
{
    if (pos <= 0)
        return 0;
    if (text_.Mid(pos - 1, pos)[0] == u'\n')
        return pos - 1;
    for (;;) {
        qsizetype start = std::max<qsizetype>(0, pos - WordPiece);
        QString piece = text_.Mid(start, pos);
        const qsizetype lineBreak = piece.lastIndexOf(u'\n');
        const bool lineStarts = lineBreak >= 0 || start == 0;
        if (lineBreak >= 0) {
            piece.remove(0, lineBreak + 1);
            start += lineBreak + 1;
        } else if (!lineStarts && piece.front().isLowSurrogate()) {
            piece.remove(0, 1);
            ++start;
        }
        const int to = QTextLayout(piece).previousCursorPosition(int(piece.size()), QTextLayout::SkipWords);
        if (to > 0 || lineStarts)
            return start + to;
        pos = start + 1;
    }
}

std::pair<qsizetype, qsizetype> TMemo::WordAt(qsizetype pos) const
{
    const bool lineStart = pos == 0 || text_.Mid(pos - 1, pos)[0] == u'\n';
    const bool lineEnd = pos == text_.size() || text_.Mid(pos, pos + 1)[0] == u'\n';
    // From the start of the word the step back from just after pos reaches.
    qsizetype from = pos;
    if (!lineStart && !lineEnd) {
        from = PreviousWord(pos + 1);
    } else if (!lineStart) {
        const QChar before = text_.Mid(pos - 1, pos)[0];
        if (before.isSpace() || SeparatesWords(before))
            return {pos, pos};
        from = PreviousWord(pos);
    }
    if (from == text_.size() || text_.Mid(from, from + 1)[0] == u'\n')
        return {from, from};
    // To the end of the word or separators there: the step on, without
    // the spaces it passed after them.
    qsizetype to = NextWord(from);
    for (bool spaces = true; spaces && to > from;) {
        const QString piece = text_.Mid(std::max(from, to - WordPiece), to);
        qsizetype i = piece.size();
        while (i > 0 && piece[i - 1].isSpace())
            --i;
        spaces = i == 0;
        to -= piece.size() - i;
    }
    return {from, to};
}

void TMemo::LayOutRow(qsizetype row, QTextLayout& layout) const
{
    LayOutLine(rowText(row), layout);
}

void TMemo::LayOutLine(const QString& text, QTextLayout& layout) const
{
    layout.setText(text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);
    layout.endLayout();
}

void TMemo::LayOutCaretRow(QTextLayout& layout) const
{
    const qsizetype row = text_.RowOf(caret_);
    const int at = int(caret_ - text_.RowStart(row));
    QList<QTextLayout::FormatRange> formats = preedit_.formats;
    for (QTextLayout::FormatRange& range : formats)
        range.start += at;
    layout.setPreeditArea(at, preedit_.text);
    layout.setFormats(formats);
    LayOutRow(row, layout);
}

qsizetype TMemo::LineStart(qsizetype pos) const
{
    const qsizetype from = std::max<qsizetype>(0, pos - InputContext);
    return from + text_.Mid(from, pos).lastIndexOf(u'\n') + 1;
}

qsizetype TMemo::LineEnd(qsizetype pos) const
{
    const qsizetype to = std::min(text_.size(), pos + InputContext);
    const qsizetype at = text_.Mid(pos, to).indexOf(u'\n');
    return at < 0 ? to : pos + at;
}

const PlainGlyphs* TMemo::Plain()
{
    if (!plain_) {
        QTextLayout pairs;
        LayOutLine(PlainGlyphs::Pairs(HexCharacters), pairs);
        plain_ = PlainGlyphs::Of(HexCharacters, pairs.glyphRuns());
    }
    return *plain_ ? &**plain_ : nullptr;
}

qreal TMemo::CaretX() const
{
    const qsizetype row = text_.RowOf(caret_);
    QTextLayout layout;
    LayOutRow(row, layout);
    return layout.lineAt(0).cursorToX(int(caret_ - text_.RowStart(row)));
}

QRectF TMemo::CaretRect() const
{
    const qsizetype row = text_.RowOf(caret_);
    QTextLayout layout;
    LayOutCaretRow(layout);
    const qreal x = layout.lineAt(0).cursorToX(int(caret_ - text_.RowStart(row)) + preedit_.cursor);
    return QRectF(Margin + x, RowY(row), 1, rowHeight_);
}

QRect TMemo::CharRect(qsizetype pos) const
{
    const qsizetype row = text_.RowOf(pos);
    QTextLayout layout;
    LayOutRow(row, layout);
    const int at = int(pos - text_.RowStart(row));
    const qreal x = layout.lineAt(0).cursorToX(at);
    return QRectF(Margin + x, RowY(row), layout.lineAt(0).cursorToX(at + 1) - x, rowHeight_).toAlignedRect();
}

TMemoAccessNotes* TMemo::AccessNotes()
{
    // Nothing is built while no assistive tool listens; notes of an earlier
    // listener would tell stale places.
    if (!QAccessible::isActive()) {
        delete accessNotes_;
        accessNotes_ = nullptr;
        return nullptr;
    }
    if (!accessNotes_)
        accessNotes_ = new TMemoAccessNotes(this);
    return accessNotes_;
}
