#include "tests/platform/widgets/TMemoFixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QStyleHints>

#include <deque>
#include <functional>
#include <random>
#include <sstream>

// The memo and the plain editor beside it, driven by one seeded random run
// of what an operator and the log do: after every step both must hold the
// same text, caret, selection and rows.
//
// Left out, as the classic memo means them to differ from Qt's editor:
// - Tab moves the focus on; the memo takes no tabs from the keyboard.
// - Up on the first row and Down on the last leave the caret where it is.
// - Undo takes back the last step only, and there is no redo.
// - Shift+Enter breaks the line as Enter does; Qt's editor puts a line
//   separator inside the paragraph.
// - A third click selects nothing more; Qt's editor selects the line.
// - After a double-click, Shift+click extends the selection to where it
//   points; Qt's editor extends it by whole words until a click elsewhere.
// - A drag starting in the selection selects anew; Qt's editor drags the
//   selected text away.
// - The page keys move the view and the caret by the rows the view shows
//   whole; Qt's editor moves them by the view's height in pixels and first
//   brings the caret into view. After a page key the reference takes the
//   memo's caret and selection, and the vertical keys wait until the caret
//   moves across again, as where they aim is then lost.
// - After a change of width, Up and Down aim from where the caret shows
//   now; Qt's editor aims from where it showed before the rows wrapped
//   again. The vertical keys wait until the caret moves across.
// - A click below the last row, or in the margin above the first, puts the
//   caret in that row under the pointer; Qt's editor puts it at the end of
//   the text or the start of the row. Clicks here land on rows, and a drag
//   held beyond the view comes back onto a row to let go.

namespace {

// The text the log must not outgrow, so that each comparison stays cheap.
constexpr qsizetype MaxText = 2500;

struct State {
    QString text;
    qsizetype anchor = 0;
    qsizetype position = 0;
    QStringList rows;
    QString clipboard;

    bool operator==(const State&) const = default;
};

std::string Shown(const QString& text)
{
    QString shown = text;
    shown.replace(u'\\', u"\\\\"_qs).replace(u'\n', u"\\n"_qs).replace(u'\t', u"\\t"_qs).replace(u'\r', u"\\r"_qs);
    return shown.toStdString();
}

std::string Described(const State& state)
{
    std::ostringstream out;
    out << "  text (" << state.text.size() << "): \"" << Shown(state.text) << "\"\n"
        << "  anchor " << state.anchor << ", position " << state.position << "\n"
        << "  clipboard \"" << Shown(state.clipboard) << "\"\n  rows:\n";
    for (qsizetype i = 0; i < state.rows.size(); ++i)
        out << "    " << i << " \"" << Shown(state.rows[i]) << "\"\n";
    return out.str();
}

// What a mouse does to a viewport, at a row in view and an x.
struct MouseEvent {
    enum Kind { Press, Move, Release, DoubleClick } kind;
    qsizetype row;
    int x;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

class TMemoDifferentialTest : public TMemoTest {
protected:
    void SetUp() override
    {
        TMemoTest::SetUp();
        // A click after a double-click is a third click only this long, so
        // that a run waits for it seldom.
        savedDoubleClick_ = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(1);
        ASSERT_EQ(memo.viewport()->size(), reference.viewport()->size());
    }

    void TearDown() override { QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedDoubleClick_); }

    State MemoState() const
    {
        return {memo.Text(), memo.anchor(), memo.position(), Rows(), QGuiApplication::clipboard()->text()};
    }

    State ReferenceState()
    {
        const QTextCursor cursor = reference.textCursor();
        return {reference.toPlainText(), cursor.anchor(), cursor.position(), ReferenceLines(),
                QGuiApplication::clipboard()->text()};
    }

    // Runs steps from seed; fails with a report on the first difference.
    void Run(unsigned seed, int steps)
    {
        rng_.seed(seed);
        doubleClicked_ = false;
        aimLost_ = false;
        stuck_.clear();
        memo.clear();
        reference.clear();
        memo.resize(633, 177);
        reference.resize(633, 177);
        QApplication::processEvents();
        std::deque<std::string> tail;
        for (int step = 0; step < steps; ++step) {
            std::string what;
            std::function<void(QAbstractScrollArea&)> act;
            pageKey_ = false;
            Generate(what, act);
            tail.push_back(what);
            if (tail.size() > 16)
                tail.pop_front();
            // The memo first, then the reference from the same view.
            const int top = memo.verticalScrollBar()->value();
            act(memo);
            FinishWrapping();
            const State memoState = MemoState();
            reference.verticalScrollBar()->setValue(top);
            act(reference);
            QTextCursor cursor = reference.textCursor();
            if (pageKey_ && (cursor.anchor() != memo.anchor() || cursor.position() != memo.position())) {
                cursor.setPosition(int(memo.anchor()));
                cursor.setPosition(int(memo.position()), QTextCursor::KeepAnchor);
                reference.setTextCursor(cursor);
                // Where Up and Down aim is known again once the caret moves
                // across.
                aimLost_ = true;
            }
            const State referenceState = ReferenceState();
            if (memoState == referenceState && stuck_.empty())
                continue;
            std::ostringstream steps;
            for (const std::string& s : tail)
                steps << "  " << s << "\n";
            FAIL() << "seed " << seed << ", step " << step << " differs" << (stuck_.empty() ? "" : ": " + stuck_)
                   << "; the last steps:\n"
                   << steps.str() << "memo:\n"
                   << Described(memoState) << "reference:\n"
                   << Described(referenceState);
            return;
        }
    }

    int Random(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }

    template <typename T>
    T Pick(std::initializer_list<T> items)
    {
        return items.begin()[Random(0, int(items.size()) - 1)];
    }

    QString RandomText(QStringView characters, int from, int to)
    {
        QString text;
        for (int n = Random(from, to); n > 0; --n)
            text += characters[Random(0, int(characters.size()) - 1)];
        return text;
    }

    // A row both show whole, and an x anywhere across the view. Scrolled,
    // the reference shows its rows a few pixels lower: its last row in view
    // may be cut, and a click there scrolls it.
    std::pair<qsizetype, int> RandomPlace()
    {
        const int top = memo.verticalScrollBar()->value();
        const int whole = int((memo.viewport()->height() - 9) / QFontMetricsF(memo.font()).lineSpacing());
        const qsizetype last = std::min<qsizetype>(memo.rowCount() - 1, top + std::max(1, whole - 1) - 1);
        return {Random(top, int(last)), Random(0, memo.viewport()->width() - 1)};
    }

    // Where a viewport shows row at x: the middle of the row the memo shows
    // there, or of the line the reference lays out for it. Both lay out a
    // row alike across; they need not place it at the same height.
    QPoint Point(QAbstractScrollArea& edit, qsizetype row, int x)
    {
        if (&edit == &memo) {
            const int top = memo.verticalScrollBar()->value();
            const qreal height = QFontMetricsF(memo.font()).lineSpacing();
            return {x, int((top == 0 ? 4 : 0) + (qreal(row - top) + 0.5) * height)};
        }
        QTextCursor cursor(reference.document());
        cursor.setPosition(int(RowStarts()[std::size_t(row)]));
        return {x, reference.cursorRect(cursor).center().y()};
    }

    // Where each row the memo shows starts.
    std::vector<qsizetype> RowStarts() const
    {
        const QString text = memo.Text();
        std::vector<qsizetype> starts{0};
        for (qsizetype row = 0; row + 1 < memo.rowCount(); ++row) {
            qsizetype start = starts.back() + memo.rowText(row).size();
            if (start < text.size() && text[start] == u'\n')
                ++start;
            starts.push_back(start);
        }
        return starts;
    }

    void Generate(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        if (memo.Text().size() > MaxText) {
            what = "Ctrl+A, Delete";
            act = [](QAbstractScrollArea& edit) {
                QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(&edit, Qt::Key_Delete);
            };
            return;
        }
        // Each kind of step as often as its share of a hundred.
        using Make = void (TMemoDifferentialTest::*)(std::string&, std::function<void(QAbstractScrollArea&)>&);
        const struct {
            int share;
            Make make;
        } kinds[] = {
            {30, &TMemoDifferentialTest::Type},      {32, &TMemoDifferentialTest::Key},
            {14, &TMemoDifferentialTest::Mouse},     {5, &TMemoDifferentialTest::InputMethod},
            {6, &TMemoDifferentialTest::Clipboard},  {7, &TMemoDifferentialTest::Batch},
            {2, &TMemoDifferentialTest::Resize},     {3, &TMemoDifferentialTest::Scroll},
            {1, &TMemoDifferentialTest::DragBeyondTheView},
        };
        int pick = Random(0, 99);
        for (const auto& kind : kinds) {
            if (pick < kind.share) {
                (this->*kind.make)(what, act);
                return;
            }
            pick -= kind.share;
        }
    }

    void Type(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        aimLost_ = false;
        const QString typed = RandomText(Pick<QStringView>({u"0123456789ABCDEF", u"abcxyzWW", u"    ", u"测距模式一般", u"-.,:_"}), 1, 1);
        what = "type \"" + Shown(typed) + "\"";
        const Qt::Key key = typed[0].unicode() < 0x80 ? Qt::Key(QTest::asciiToKey(char(typed[0].toUpper().unicode())))
                                                      : Qt::Key_unknown;
        act = [typed, key](QAbstractScrollArea& edit) { QTest::sendKeyEvent(QTest::Click, &edit, key, typed, {}); };
    }

    void Key(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        struct Named {
            Qt::Key key;
            const char* name;
        };
        const qsizetype row = RowOfCaret();
        Named key;
        do {
            key = Pick<Named>({{Qt::Key_Return, "Enter"},
                               {Qt::Key_Backspace, "Backspace"},
                               {Qt::Key_Delete, "Delete"},
                               {Qt::Key_Left, "Left"},
                               {Qt::Key_Right, "Right"},
                               {Qt::Key_Up, "Up"},
                               {Qt::Key_Down, "Down"},
                               {Qt::Key_Home, "Home"},
                               {Qt::Key_End, "End"},
                               {Qt::Key_PageUp, "PageUp"},
                               {Qt::Key_PageDown, "PageDown"}});
        } while ((key.key == Qt::Key_Up && row == 0) || (key.key == Qt::Key_Down && row == memo.rowCount() - 1)
                 || (aimLost_ && key.key >= Qt::Key_Up && key.key <= Qt::Key_PageDown && key.key != Qt::Key_Right));
        Qt::KeyboardModifiers modifiers = Pick<Qt::KeyboardModifiers>(
            {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier});
        if (key.key == Qt::Key_Return)
            modifiers = Qt::NoModifier;
        pageKey_ = (key.key == Qt::Key_PageUp || key.key == Qt::Key_PageDown) && !(modifiers & Qt::ControlModifier);
        what = std::string(modifiers & Qt::ControlModifier ? "Ctrl+" : "") + (modifiers & Qt::ShiftModifier ? "Shift+" : "")
               + key.name;
        act = [key, modifiers](QAbstractScrollArea& edit) { QTest::keyClick(&edit, key.key, modifiers); };
    }

    // The row showing the caret: the next one where a row ends.
    qsizetype RowOfCaret() const
    {
        const std::vector<qsizetype> starts = RowStarts();
        return std::upper_bound(starts.begin(), starts.end(), memo.position()) - starts.begin() - 1;
    }

    void Mouse(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        aimLost_ = false;
        const auto [row, x] = RandomPlace();
        const auto [toRow, toX] = RandomPlace();
        const auto at = [](qsizetype row, int x) { return "row " + std::to_string(row) + " x " + std::to_string(x); };
        std::vector<MouseEvent> events;
        int kind = Random(0, 3);
        if (kind == 1 && doubleClicked_)
            kind = 0;
        switch (kind) {
        case 0:
            what = "click at " + at(row, x);
            events = {{MouseEvent::Press, row, x, {}}, {MouseEvent::Release, row, x, {}}};
            // A press in the selection keeps the word a double-click chose.
            doubleClicked_ = doubleClicked_ && memo.hasSelection();
            break;
        case 1:
            what = "Shift+click at " + at(row, x);
            events = {{MouseEvent::Press, row, x, Qt::ShiftModifier}, {MouseEvent::Release, row, x, Qt::ShiftModifier}};
            break;
        case 2:
            what = "drag from " + at(row, x) + " to " + at(toRow, toX);
            // A press in the selection would drag the text in Qt's editor.
            if (memo.hasSelection())
                events = {{MouseEvent::Press, row, x, {}}, {MouseEvent::Release, row, x, {}}};
            doubleClicked_ = false;
            events.insert(events.end(), {{MouseEvent::Press, row, x, {}},
                                         {MouseEvent::Move, (row + toRow) / 2, (x + toX) / 2, {}},
                                         {MouseEvent::Move, toRow, toX, {}},
                                         {MouseEvent::Release, toRow, toX, {}}});
            break;
        default:
            what = "double-click at " + at(row, x);
            events = {{MouseEvent::DoubleClick, row, x, {}}};
            doubleClicked_ = true;
            break;
        }
        act = [this, events](QAbstractScrollArea& edit) {
            for (const MouseEvent& e : events) {
                const QPoint point = Point(edit, e.row, e.x);
                LetThirdClickPass();
                switch (e.kind) {
                case MouseEvent::Press:
                    QTest::mousePress(edit.viewport(), Qt::LeftButton, e.modifiers, point);
                    break;
                case MouseEvent::Move:
                    QTest::mouseMove(edit.viewport(), point);
                    break;
                case MouseEvent::Release:
                    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, e.modifiers, point);
                    break;
                case MouseEvent::DoubleClick:
                    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, e.modifiers, point);
                    doubleClickedAt_.start();
                    break;
                }
            }
        };
    }

    // A press just after a double-click would be a third click.
    void LetThirdClickPass()
    {
        if (doubleClickedAt_.isValid() && doubleClickedAt_.elapsed() < 40)
            QTest::qWait(40);
    }

    void InputMethod(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        const QString commit = RandomText(u"测距模式一般abc ", 1, 4);
        QStringList preedits;
        if (Random(0, 1) == 1)
            for (int n = Random(1, 3); n > 0; --n)
                preedits += RandomText(u"cejuli", n, n + 1);
        int replaceFrom = 0;
        int replaceLength = 0;
        if (Random(0, 2) == 0 && !memo.hasSelection()) {
            // Characters before the caret in its line.
            const QString before = memo.Text().left(memo.position());
            const int inLine = int(before.size() - before.lastIndexOf(u'\n') - 1);
            replaceLength = Random(0, std::min(inLine, 3));
            replaceFrom = -Random(replaceLength, std::min(inLine, replaceLength + 2));
        }
        what = "input method: pre-edit \"" + Shown(preedits.join(u"\", \""_qs)) + "\", commit \"" + Shown(commit)
               + "\" replacing " + std::to_string(replaceLength) + " from " + std::to_string(replaceFrom);
        act = [=](QAbstractScrollArea& edit) {
            for (const QString& preedit : preedits) {
                QTextCharFormat underlined;
                underlined.setFontUnderline(true);
                QInputMethodEvent event(preedit, {{QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined},
                                                  {QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()}});
                QApplication::sendEvent(&edit, &event);
            }
            QInputMethodEvent event;
            event.setCommitString(commit, replaceFrom, replaceLength);
            QApplication::sendEvent(&edit, &event);
        };
    }

    void Clipboard(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        const int kind = Random(0, 4);
        if (kind == 4) {
            const QString text = RandomText(u"5A 03\r\n\r\n\t测x", 1, 30);
            what = "Ctrl+V of \"" + Shown(text) + "\"";
            act = [text](QAbstractScrollArea& edit) {
                QGuiApplication::clipboard()->setText(text);
                QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
            };
            return;
        }
        const char key = "ACXV"[kind];
        what = std::string("Ctrl+") + key;
        act = [key](QAbstractScrollArea& edit) { QTest::keyClick(&edit, key, Qt::ControlModifier); };
    }

    void Batch(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        QString batch;
        switch (Random(0, 3)) {
        case 0:
            batch = Groups(Random(0, 255), Random(1, 40)) + "\r\n";
            break;
        case 1:
            batch = Groups(Random(0, 255), Random(1, 90));
            break;
        case 2:
            batch = QString(Random(20, 140), u'W');
            break;
        default:
            batch = RandomText(u"测距模式一般", 10, 80);
            break;
        }
        what = "batch \"" + Shown(batch) + "\"";
        act = [this, batch](QAbstractScrollArea& edit) {
            if (&edit == &memo) {
                memo.ReplaceSel(batch);
                memo.ScrollToBottom();
            } else {
                reference.insertPlainText(batch);
                reference.verticalScrollBar()->setValue(reference.verticalScrollBar()->maximum());
            }
        };
    }

    void Resize(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        aimLost_ = true;
        const QSize size(Random(120, 900), Random(90, 400));
        what = "resize to " + std::to_string(size.width()) + " x " + std::to_string(size.height());
        act = [size](QAbstractScrollArea& edit) {
            edit.resize(size);
            QApplication::processEvents();
        };
    }

    void Scroll(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        const int to = Random(0, memo.verticalScrollBar()->maximum());
        what = "scroll to " + std::to_string(to);
        act = [to](QAbstractScrollArea& edit) { edit.verticalScrollBar()->setValue(to); };
    }

    // A drag held below or above the view until the view has scrolled to
    // the text's end or start, then brought back onto the last or first row
    // there to let go.
    void DragBeyondTheView(std::string& what, std::function<void(QAbstractScrollArea&)>& act)
    {
        const auto [row, x] = RandomPlace();
        const bool down = Random(0, 1) == 1;
        const QPoint beyond(Random(0, memo.viewport()->width() - 1),
                            down ? memo.viewport()->height() + Random(30, 60) : -Random(30, 60));
        const qsizetype end = down ? memo.rowCount() - 1 : 0;
        what = "drag from row " + std::to_string(row) + " x " + std::to_string(x) + " held " + (down ? "below" : "above")
               + " the view at x " + std::to_string(beyond.x());
        const bool clickFirst = memo.hasSelection();
        doubleClicked_ = false;
        act = [=, this](QAbstractScrollArea& edit) {
            QWidget* view = edit.viewport();
            const QPoint from = Point(edit, row, x);
            LetThirdClickPass();
            if (clickFirst)
                QTest::mouseClick(view, Qt::LeftButton, {}, from);
            QTest::mousePress(view, Qt::LeftButton, {}, from);
            QCursor::setPos(view->mapToGlobal(beyond));
            QTest::mouseMove(view, beyond);
            QScrollBar* bar = edit.verticalScrollBar();
            if (!QTest::qWaitFor([&] { return bar->value() == (down ? bar->maximum() : 0); }, 10000))
                stuck_ = &edit == &memo ? "the memo's view did not scroll on" : "the reference's view did not scroll on";
            // And a few more steps of the scrolling, which find the end.
            QTest::qWait(50);
            const QPoint back = Point(edit, end, beyond.x());
            QCursor::setPos(view->mapToGlobal(back));
            QTest::mouseMove(view, back);
            QTest::mouseRelease(view, Qt::LeftButton, {}, back);
        };
    }

    std::mt19937 rng_;
    bool pageKey_ = false;
    bool aimLost_ = false;
    QElapsedTimer doubleClickedAt_;
    // Why a step could not be done as generated.
    std::string stuck_;
    // A double-click chose a word that Qt's editor extends by words.
    bool doubleClicked_ = false;
    int savedDoubleClick_ = 0;
};

TEST_F(TMemoDifferentialTest, EditsAsThePlainEditorDoes)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 22u}) {
        Run(seed, 1000);
        if (HasFailure())
            return;
    }
}

// The word keys, End and double-clicks on texts the random run seldom
// builds: words longer than the view, long runs of separators and spaces,
// ideographs, hex and line ends, from everywhere in them.
TEST_F(TMemoDifferentialTest, WordsAndRowEndsAsThePlainEditorFindsThem)
{
    // As many W as the view's width holds, so that spaces after them do not
    // all fit and hang past its edge.
    const int fill = int((memo.viewport()->width() - 9) / QFontMetricsF(memo.font()).horizontalAdvance(u'W'));
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"words", u"ab cd ef"_qs},
        {"hex lines", u"A5 5A 03 F8 \n5A A5\n\n03 F8"_qs},
        {"a word wider than the view", QString(120, u'W') + u" x"_qs},
        {"ideographs", QString(60, QChar(0x6D4B)) + u"\n"_qs + QString(3, QChar(0x8DDD))},
        {"spaces ending a line past the view's edge", QString(fill, u'W') + QString(6, u' ') + u"\nx"_qs},
        {"runs longer than a look at the line",
         QString(1000, u'W') + u"  "_qs + QString(600, u'-') + QString(700, u' ') + u"a.b\n"_qs + QString(300, u'x')},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        memo.setPlainText(t.text);
        reference.setPlainText(t.text);
        memo.verticalScrollBar()->setValue(0);
        reference.verticalScrollBar()->setValue(0);
        FinishWrapping();
        const auto place = [&](qsizetype pos) {
            memo.setSelection(pos, pos);
            QTextCursor cursor = reference.textCursor();
            cursor.setPosition(int(pos));
            reference.setTextCursor(cursor);
        };
        const auto expectAlike = [&](const std::string& what) {
            ASSERT_EQ(memo.Text(), reference.toPlainText()) << what;
            ASSERT_EQ(memo.anchor(), reference.textCursor().anchor()) << what;
            ASSERT_EQ(memo.position(), reference.textCursor().position()) << what;
        };
        const qsizetype size = t.text.size();
        for (qsizetype from = 0; from <= size; from += 1 + from % 7 + size / 97) {
            const struct {
                const char* name;
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
            } keys[] = {
                {"Ctrl+Right", Qt::Key_Right, Qt::ControlModifier},
                {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier},
                {"Ctrl+Shift+Right", Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier},
                {"Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
                {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier},
                {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier},
                {"Delete on the keypad", Qt::Key_Delete, Qt::KeypadModifier},
                {"End", Qt::Key_End, {}},
            };
            for (const auto& k : keys) {
                place(from);
                QTest::keyClick(&memo, k.key, k.modifiers);
                QTest::keyClick(&reference, k.key, k.modifiers);
                expectAlike(std::string(k.name) + " from " + std::to_string(from));
                if (memo.Text() != t.text) {
                    memo.setPlainText(t.text);
                    reference.setPlainText(t.text);
                    FinishWrapping();
                }
            }
        }
        // Clicks, then double-clicks, across each row the view shows and
        // past its end; each far enough from the last to make no double or
        // third click with it.
        for (const int every : {7, 37}) {
            for (qsizetype row = 0; row < std::min<qsizetype>(memo.rowCount(), 6); ++row) {
                for (int x = 2; x < memo.viewport()->width(); x += every) {
                    for (QAbstractScrollArea* edit : {static_cast<QAbstractScrollArea*>(&memo), static_cast<QAbstractScrollArea*>(&reference)}) {
                        edit->verticalScrollBar()->setValue(0);
                        if (every == 37)
                            QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, Point(*edit, row, x));
                        else
                            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, Point(*edit, row, x));
                    }
                    expectAlike(std::string(every == 37 ? "double-click" : "click") + " on row " + std::to_string(row)
                                + " at " + std::to_string(x));
                }
            }
        }
        // The next text's first click comes after the time for a third one.
        QTest::qWait(40);
    }
}



