#pragma once

#include <QAccessibleWidget>
#include <QBasicTimer>
#include <QObject>

#include <utility>

class TMemo;

// What a screen reader reads of a TMemo, as of any edit control: its text
// with the memo's positions (a line break is one character), the caret and
// the selection, the rows as its lines, and edits that undo takes back like
// the operator's and that leave the caret and the selection where they were.
class TMemoAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit TMemoAccessible(TMemo* memo);

    // Makes every TMemo answer with this interface; once is enough.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    enum class Side { Before, At, After };

    TMemo* Memo() const;
    QString Unit(int offset, QAccessible::TextBoundaryType boundaryType, Side side, int* startOffset,
                 int* endOffset) const;
};

// Tells a listening screen reader what changed in a memo: the edits since
// the last notice as one text event, then where the caret and the selection
// went. Made by the memo only while assistive tools are active.
class TMemoAccessNotes : public QObject {
public:
    explicit TMemoAccessNotes(TMemo* memo);

    // Before the memo puts inserted characters in place of the removed ones
    // at from.
    void Edited(qsizetype from, qsizetype removed, qsizetype inserted);
    void CaretMoved();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void SendText();
    void Schedule();
    // The selection's ends, or -1 for both when nothing is selected.
    std::pair<qsizetype, qsizetype> Selection() const;

    TMemo* memo_;
    QBasicTimer timer_;
    // The edits not yet told, as one: the characters from from_ on that were
    // removed_ long are now inserted_ long.
    qsizetype from_ = 0;
    qsizetype removed_ = 0;
    qsizetype inserted_ = 0;
    // The caret and selection last told; the notes are made as the caret
    // is about to move, when a selection may have begun already.
    qsizetype caret_;
    qsizetype selFrom_ = -1;
    qsizetype selTo_ = -1;
};
