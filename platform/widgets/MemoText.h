#pragma once

#include <QFont>
#include <QString>
#include <QTextOption>

#include <array>
#include <vector>

// The text of a multi-line edit control, '\n' ending each line, and the rows
// it shows as wrapped at a width.
//
// The text lies in blocks of whole lines of about BlockChars characters (a
// longer line has a block of its own), each with the start of every row it
// shows. An edit changes one block in place and wraps again only the rows
// from the one before the edit up to where the old rows take over, so its
// cost follows the text it puts in, not the log's length nor its line's.
class MemoText {
public:
    MemoText();

    qsizetype size() const { return size_; }
    QString Mid(qsizetype from, qsizetype to) const;
    // Replaces the text between from and to; text has no '\r'.
    void Replace(qsizetype from, qsizetype to, const QString& text);
    void Clear();

    // Wraps every line again when the font or the width changed; a width
    // of 0 or less wraps nowhere.
    void SetWrap(const QFont& font, qreal width);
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
        std::vector<int> rows; // start of each row in text
    };
    struct Place {
        std::size_t block = 0;
        qsizetype pos = 0; // of the block's start
        qsizetype row = 0; // of the block's first row
    };

    bool IsLast(std::size_t block) const { return block + 1 == blocks_.size(); }
    // The block holding pos (the next one at a block's end, but for the
    // last) or row, found from the last one looked up.
    Place ByPos(qsizetype pos) const;
    Place ByRow(qsizetype row) const;
    Place Seek(qsizetype target, qsizetype Place::*key) const;
    // Wraps the block's rows from the row start from on; stops where a row
    // starts at or after settled and the block's old rows, moved by shift,
    // have a row there too. Returns the rows laid out.
    int Wrap(std::size_t block, int from, int settled, int shift);
    // Row starts of a line piece wrapped at the width, relative to its start.
    void BreakRows(QStringView piece, std::vector<int>& starts) const;
    // Splits the block at line ends into blocks of about BlockChars.
    void Split(std::size_t block);

    std::vector<Block> blocks_;
    qsizetype size_ = 0;
    qsizetype rowCount_ = 0;
    QFont font_;
    QTextOption option_;
    qreal width_ = 0;
    // Advances of printable ASCII: a line they surely fit in the width needs
    // no layout.
    std::array<qreal, 128> advance_{};
    mutable Place hint_;
};
