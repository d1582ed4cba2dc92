#include "platform/widgets/MemoText.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <climits>

namespace {

// Blocks of about this many characters: few enough that their bookkeeping
// is small beside the text, small enough that an edit inside one is cheap.
constexpr int BlockChars = 8192;
// A line is wrapped this many characters at a time, so that wrapping the
// end of an endless line looks at its end only.
constexpr int PieceChars = 4096;

} // namespace

MemoText::MemoText()
{
    option_.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Clear();
}

QString MemoText::Mid(qsizetype from, qsizetype to) const
{
    QString text;
    text.reserve(to - from);
    for (Place p = ByPos(from); p.pos < to && p.block < blocks_.size(); ++p.block) {
        const QString& block = blocks_[p.block].text;
        const qsizetype start = std::max(from, p.pos) - p.pos;
        text += QStringView(block).sliced(start, std::min(to - p.pos, block.size()) - start);
        p.pos += block.size();
    }
    return text;
}

void MemoText::Replace(qsizetype from, qsizetype to, const QString& text)
{
    const Place f = ByPos(from);
    const Place t = to == from ? f : ByPos(to);
    Block& block = blocks_[f.block];
    const int at = int(from - f.pos);
    if (f.block == t.block) {
        const int removed = int(to - from);
        block.text.replace(at, removed, text);
        // Rows before the one holding the edit stay; so do the ones before
        // it in its line, but for the one just before, which a deletion may
        // let a word back into.
        const std::vector<int>& rows = block.rows;
        std::size_t r = std::size_t(std::upper_bound(rows.begin(), rows.end(), at) - rows.begin()) - 1;
        if (r > 0 && block.text[rows[r] - 1] != u'\n')
            --r;
        firstChanged = f.row + qsizetype(r);
        endChanged = firstChanged + Wrap(f.block, rows[r], at + int(text.size()), int(text.size()) - removed);
    } else {
        block.text = block.text.left(at) + text + blocks_[t.block].text.mid(to - t.pos);
        for (std::size_t i = f.block + 1; i <= t.block; ++i)
            rowCount_ -= qsizetype(blocks_[i].rows.size());
        blocks_.erase(blocks_.begin() + qsizetype(f.block) + 1, blocks_.begin() + qsizetype(t.block) + 1);
        firstChanged = f.row;
        endChanged = f.row + Wrap(f.block, 0, INT_MAX, 0);
    }
    size_ += text.size() - (to - from);

    // Every block but the last ends with its last line's line break.
    if (!IsLast(f.block) && blocks_[f.block].text.isEmpty()) {
        rowCount_ -= qsizetype(blocks_[f.block].rows.size());
        blocks_.erase(blocks_.begin() + qsizetype(f.block));
        endChanged = RowCount();
    } else if (!IsLast(f.block) && !blocks_[f.block].text.endsWith(u'\n')) {
        Block& next = blocks_[f.block + 1];
        blocks_[f.block].text += next.text;
        rowCount_ -= qsizetype(next.rows.size());
        blocks_.erase(blocks_.begin() + qsizetype(f.block) + 1);
        Wrap(f.block, 0, INT_MAX, 0);
        firstChanged = f.row;
        endChanged = RowCount();
    }
    // Only a new line break lets a block split.
    if (blocks_[f.block].text.size() > BlockChars && (text.contains(u'\n') || f.block != t.block))
        Split(f.block);
    hint_ = f;
}

void MemoText::Clear()
{
    blocks_.assign(1, Block{QString(), {0}});
    size_ = 0;
    rowCount_ = 1;
    hint_ = {};
    firstChanged = 0;
    endChanged = 1;
}

void MemoText::SetWrap(const QFont& font, qreal width)
{
    if (font == font_ && width == width_)
        return;
    font_ = font;
    width_ = width;
    const QFontMetricsF metrics(font_);
    for (char16_t c = 0x20; c < 0x7F; ++c)
        advance_[c] = metrics.horizontalAdvance(QChar(c));
    rowCount_ = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        blocks_[i].rows.clear();
        Wrap(i, 0, INT_MAX, 0);
    }
    hint_ = {};
}

qsizetype MemoText::RowOf(qsizetype pos) const
{
    const Place p = ByPos(pos);
    const std::vector<int>& rows = blocks_[p.block].rows;
    return p.row + (std::upper_bound(rows.begin(), rows.end(), int(pos - p.pos)) - rows.begin()) - 1;
}

qsizetype MemoText::RowStart(qsizetype row) const
{
    const Place p = ByRow(row);
    return p.pos + blocks_[p.block].rows[std::size_t(row - p.row)];
}

qsizetype MemoText::RowEnd(qsizetype row) const
{
    const Place p = ByRow(row);
    const Block& block = blocks_[p.block];
    const std::size_t i = std::size_t(row - p.row);
    int end = i + 1 < block.rows.size() ? block.rows[i + 1] : int(block.text.size());
    if (end > block.rows[i] && block.text[end - 1] == u'\n')
        --end;
    return p.pos + end;
}

MemoText::Place MemoText::ByPos(qsizetype pos) const
{
    return Seek(pos, &Place::pos);
}

MemoText::Place MemoText::ByRow(qsizetype row) const
{
    return Seek(row, &Place::row);
}

// Walks from the last place found, which is near the next one asked for
// (appending, painting rows in order), to the block holding target.
MemoText::Place MemoText::Seek(qsizetype target, qsizetype Place::*key) const
{
    const auto step = [this](Place& p, int direction) {
        const std::size_t block = direction > 0 ? p.block : --p.block;
        p.pos += direction * blocks_[block].text.size();
        p.row += direction * qsizetype(blocks_[block].rows.size());
        if (direction > 0) ++p.block;
    };
    Place p = hint_;
    while (target < p.*key) step(p, -1);
    while (!IsLast(p.block)) {
        Place next = p;
        step(next, +1);
        if (target < next.*key) break;
        p = next;
    }
    hint_ = p;
    return p;
}

int MemoText::Wrap(std::size_t index, int from, int settled, int shift)
{
    Block& block = blocks_[index];
    const QString& text = block.text;
    const int n = int(text.size());
    std::vector<int>& rows = block.rows;
    const std::size_t oldCount = rows.size();
    const auto firstOld = std::lower_bound(rows.begin(), rows.end(), from);
    const std::vector<int> old(firstOld, rows.end());
    rows.erase(firstOld, rows.end());
    const std::size_t kept = rows.size();
    // Adds a row at s; true once the old rows take over from there.
    std::size_t laid = 0;
    bool settledHere = false;
    auto add = [&](int s) {
        if (s >= settled) {
            const auto same = std::lower_bound(old.begin(), old.end(), s - shift);
            if (same != old.end() && *same + shift == s) {
                laid = rows.size() - kept;
                for (auto it = same; it != old.end(); ++it)
                    rows.push_back(*it + shift);
                return settledHere = true;
            }
        }
        rows.push_back(s);
        return false;
    };
    std::vector<int> starts;
    for (int s = from;;) {
        if (add(s) || s == n)
            break;
        const int pieceEnd = std::min(n, s + PieceChars);
        const qsizetype lineBreak = QStringView(text).sliced(s, pieceEnd - s).indexOf(u'\n');
        const int end = lineBreak >= 0 ? s + int(lineBreak) : pieceEnd;
        // A piece that ends inside a line may end inside its last row.
        const bool cut = lineBreak < 0 && pieceEnd < n;
        starts.clear();
        BreakRows(QStringView(text).sliced(s, end - s), starts);
        const std::size_t whole = cut && starts.size() > 1 ? starts.size() - 1 : starts.size();
        for (std::size_t i = 1; i < whole && !settledHere; ++i)
            add(s + starts[i]);
        if (settledHere)
            break;
        if (cut) {
            s += whole < starts.size() ? starts[whole] : end - s;
            continue;
        }
        if (lineBreak < 0 || (end + 1 == n && !IsLast(index)))
            break;
        s = end + 1;
    }
    if (!settledHere)
        laid = rows.size() - kept;
    rowCount_ += qsizetype(rows.size()) - qsizetype(oldCount);
    return int(laid);
}

void MemoText::BreakRows(QStringView piece, std::vector<int>& starts) const
{
    starts.push_back(0);
    if (piece.isEmpty())
        return;
    qreal width = 0;
    bool plain = true;
    for (QChar c : piece) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F) {
            plain = false;
            break;
        }
        width += advance_[c.unicode()];
    }
    // Kerning and rounding move a line's width by far less than this.
    if (plain && width * 1.02 + 2 <= width_)
        return;
    QTextLayout layout(piece.toString(), font_);
    layout.setTextOption(option_);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width_, 1));
        if (line.textStart() > 0)
            starts.push_back(line.textStart());
    }
    layout.endLayout();
}

void MemoText::Split(std::size_t index)
{
    while (blocks_[index].text.size() > BlockChars) {
        const QString& text = blocks_[index].text;
        qsizetype cut = text.lastIndexOf(u'\n', BlockChars - 1) + 1;
        if (cut == 0)
            cut = text.indexOf(u'\n', BlockChars) + 1;
        if (cut == 0 || cut == text.size())
            return;
        Block tail;
        tail.text = text.mid(cut);
        std::vector<int>& rows = blocks_[index].rows;
        const auto at = std::lower_bound(rows.begin(), rows.end(), int(cut));
        for (auto it = at; it != rows.end(); ++it)
            tail.rows.push_back(*it - int(cut));
        rows.erase(at, rows.end());
        rows.shrink_to_fit();
        blocks_[index].text = text.left(cut);
        blocks_.insert(blocks_.begin() + qsizetype(index) + 1, std::move(tail));
        ++index;
    }
}
