#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

#include <array>
#include <climits>
#include <vector>

// The text of a multi-line edit control, '\n' ending each line, and the rows
// it shows as wrapped at a width.
//
// The text lies in blocks of about BlockChars characters, cut anywhere, even
// inside a line or a row, each with the start of every row that starts in
// it. An edit changes one block in place and wraps again only the rows from
// the one before the edit up to where the old rows take over, so its cost
// follows the text it puts in, not the log's length nor its line's.
//
// A new font or width leaves the rows where they were, as an estimate, until
// they are wrapped again in order a slice at a time; rows about to be shown
// can be wrapped before their turn.
class MemoText {
public:
    MemoText();

    qsizetype size() const { return size_; }
    QString Mid(qsizetype from, qsizetype to) const;
    // Replaces the text between from and to; text has no '\r'.
    void Replace(qsizetype from, qsizetype to, const QString& text);
    void Clear();

    // Takes the font and the width to wrap at; a width of 0 or less wraps
    // nowhere. Rows wrapped at the old ones stay until wrapped again.
    void SetWrap(const QFont& font, qreal width);
    // The width rows are wrapped at.
    qreal Width() const { return width_; }
    // Some rows are not yet wrapped at the font and width.
    bool Wrapping() const { return pending_ >= 0; }
    // Wraps at least chars characters more of what is still to be wrapped,
    // in order; false once all is.
    bool WrapPending(qsizetype chars);
    // Wraps what is still to be wrapped before pos now if that is no more
    // than most characters; true if it did.
    bool WrapPendingBefore(qsizetype pos, qsizetype most);
    // Wraps the row's text now if it is not yet, for the row to be shown;
    // true if it did, and the rows from there on may have moved.
    bool WrapRow(qsizetype row);

    qsizetype RowCount() const { return rowCount_; }
    // The row that shows the caret at pos: the next one where a row ends.
    qsizetype RowOf(qsizetype pos) const;
    qsizetype RowStart(qsizetype row) const;
    // Where the row's text ends, before its line break if it has one.
    qsizetype RowEnd(qsizetype row) const;

    // The rows the last Replace laid out again, from firstChanged to
    // endChanged; when the row count changed, every row after them moved.
    qsizetype firstChanged = 0;
    qsizetype endChanged = 0;

private:
    struct Block {
        QString text;
        std::vector<int> rows; // start of each row starting in text
        bool wrapped = true;   // at the current font and width
    };
    struct Place {
        std::size_t block = 0;
        qsizetype pos = 0; // of the block's start
        qsizetype row = 0; // of the block's first row
    };
    // Where a Wrap ended: after the row starting at `at`, or at the end of
    // the text (at < 0); settled when the old rows took over, else stopped
    // before the block starting at cut.
    struct Wrapped {
        qsizetype at;
        bool settled;
        qsizetype cut = -1;
    };

    bool IsLast(std::size_t block) const { return block + 1 == blocks_.size(); }
    QChar At(qsizetype pos) const;
    // The block holding pos (the next one at a block's end, but for the
    // last) or row, found from the last one looked up.
    Place ByPos(qsizetype pos) const;
    Place ByRow(qsizetype row) const;
    Place Seek(qsizetype target, qsizetype Place::*key) const;
    // Appends the text between from and to, from the block at p on.
    void Append(Place p, qsizetype from, qsizetype to, QString& text) const;
    // The text between from and to, from the block at p on.
    QStringView Piece(Place p, qsizetype from, qsizetype to) const;
    // Wraps the rows from the row start from on. Stops where a row starts at
    // or after settled that a wrapped block already has, the rest standing
    // as they were; or else, going on past them (onward) unless at or after
    // follows_, once it leaves a block at or after stop past its first row.
    // Counts the rows laid out in laid.
    Wrapped Wrap(qsizetype from, qsizetype settled, qsizetype stop, bool onward, qsizetype* laid = nullptr);
    // Wraps the block at p from the best guess of a row start in it.
    void WrapBlock(const Place& p);
    // Row starts of a line piece wrapped at the width, relative to its start.
    void BreakRows(QStringView piece, std::vector<int>& starts) const;
    // Keeps the block between a quarter of BlockChars and twice it long, but
    // for the last one, or a short one while rows are still to be wrapped.
    // False if it left the blocks as they were.
    bool Rebalance(std::size_t block);
    // Appends text at the end in blocks of BlockChars.
    void Grow(QStringView text);
    void Join(std::size_t block);
    void Split(std::size_t block);

    std::vector<Block> blocks_;
    qsizetype size_ = 0;
    qsizetype rowCount_ = 0;
    // A row start before which every row is wrapped at the font and width,
    // and the rows after it are still to be looked over; -1 once none are.
    qsizetype pending_ = -1;
    // From here on the rows follow one another as wrapped, but for where
    // they meet the rows before: a wrap that finds its rows here is done.
    qsizetype follows_ = LLONG_MAX;
    QFont font_;
    QTextOption option_;
    qreal width_ = 0;
    // Advances of printable ASCII: a line they surely fit in the width needs
    // no layout.
    std::array<qreal, 128> advance_{};
    mutable Place hint_;
    mutable QString piece_;
};
