#include "platform/widgets/MemoText.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {

// Blocks of about this many characters: few enough that their bookkeeping
// is small beside the text, small enough that an edit inside one is cheap.
constexpr int BlockChars = 8192;
// A line is wrapped at most this many characters at a time, so that wrapping
// the end of an endless line looks at its end only; a longer piece costs more
// a character, as its layout's memory goes to and from the system each time.
constexpr int PieceChars = 1024;
// An edit whose rows do not fall back into their old places wraps on at
// once to the end of the block this far past it, more than a view mostly
// shows; the rest a slice at a time.
constexpr int EditChars = 4096;
// The least first piece of a wrap: one up to an edit's end and a few rows
// past it, where the old rows most often take over.
constexpr int FirstPieceChars = 512;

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
    Append(ByPos(from), from, to, text);
    return text;
}

void MemoText::Replace(qsizetype from, qsizetype to, const QString& text)
{
    // Rows before the one holding the edit stay; so do the ones before it in
    // its line, but for the one just before, which a deletion may let a word
    // back into.
    qsizetype row = RowOf(from);
    if (row > 0 && At(RowStart(row) - 1) != u'\n')
        --row;
    const qsizetype start = RowStart(row);

    const Place f = ByPos(from);
    const Place t = to == from ? f : ByPos(to);
    Block& block = blocks_[f.block];
    std::vector<int>& rows = block.rows;
    const int at = int(from - f.pos);
    const int inserted = int(text.size());
    // Row starts inside the replaced text go, the ones after it move. A row
    // that started where the deleted text did starts elsewhere now.
    auto kept = to > from ? std::lower_bound(rows.begin(), rows.end(), at) : std::upper_bound(rows.begin(), rows.end(), at);
    const std::size_t blocks = blocks_.size();
    if (from == to && IsLast(f.block) && at == block.text.size()) {
        Grow(text);
    } else if (f.block == t.block) {
        const int removed = int(to - from);
        block.text.replace(at, removed, text);
        const auto moved = std::lower_bound(kept, rows.end(), at + removed);
        rowCount_ -= moved - kept;
        for (auto it = rows.erase(kept, moved); it != rows.end(); ++it)
            *it += inserted - removed;
    } else {
        const Block& tail = blocks_[t.block];
        const int tailAt = int(to - t.pos);
        QString joined;
        joined.reserve(at + inserted + tail.text.size() - tailAt);
        joined.append(QStringView(block.text).first(at)).append(text).append(QStringView(tail.text).sliced(tailAt));
        block.text = std::move(joined);
        rowCount_ -= rows.end() - kept;
        rows.erase(kept, rows.end());
        for (std::size_t i = f.block + 1; i <= t.block; ++i)
            rowCount_ -= qsizetype(blocks_[i].rows.size());
        for (int r : tail.rows) {
            if (r >= tailAt) {
                rows.push_back(r - tailAt + at + inserted);
                ++rowCount_;
            }
        }
        block.wrapped = block.wrapped && tail.wrapped;
        blocks_.erase(blocks_.begin() + qsizetype(f.block) + 1, blocks_.begin() + qsizetype(t.block) + 1);
    }
    size_ += inserted - (to - from);
    hint_ = f;
    if (follows_ != LLONG_MAX && to <= follows_)
        follows_ += inserted - (to - from);
    else if (follows_ != LLONG_MAX && from < follows_)
        follows_ = from + inserted;

    // Where the rows are wrapped at the font and width, or stand for such
    // until their turn, the edit wraps them from the row before it on; else
    // the blocks it touches are wrapped as they would be shown.
    Place p = ByPos(start);
    bool inPlace = true;
    for (std::size_t i = p.block; i <= f.block && pending_ >= 0 && start >= pending_; ++i)
        inPlace = inPlace && blocks_[i].wrapped;
    firstChanged = row;
    if (inPlace) {
        qsizetype laid = 0;
        const Wrapped wrapped = Wrap(start, from + inserted, from + inserted + EditChars, false, &laid);
        endChanged = row + laid;
        // Rows left where they were past a stop are wrapped later, up to
        // where they meet the new ones.
        if (wrapped.cut >= 0)
            follows_ = pending_ >= 0 ? std::max(follows_, wrapped.cut) : wrapped.cut;
        if (pending_ < 0 ? wrapped.cut >= 0 : start <= pending_)
            pending_ = wrapped.settled && wrapped.at >= follows_ ? -1 : wrapped.at;
    } else {
        firstChanged = p.row;
        for (; p.block < blocks_.size() && (p.block <= f.block || p.pos < from + inserted); ++p.block) {
            WrapBlock(p);
            p.row += qsizetype(blocks_[p.block].rows.size());
            p.pos += blocks_[p.block].text.size();
        }
        endChanged = RowCount();
    }
    // The blocks a log grew out of take no more than their rows.
    for (std::size_t i = blocks - 1; i + 1 < blocks_.size(); ++i)
        blocks_[i].rows.shrink_to_fit();
    if (Rebalance(f.block))
        hint_ = {};
}

void MemoText::Grow(QStringView text)
{
    // Each block takes BlockChars, once, so that no text moves and no block
    // has room it does not fill.
    for (qsizetype put = 0; put < text.size();) {
        QString& last = blocks_.back().text;
        if (last.size() >= BlockChars) {
            blocks_.push_back(Block{QString(), {}, blocks_.back().wrapped});
            continue;
        }
        if (last.capacity() < BlockChars)
            last.reserve(BlockChars);
        const qsizetype part = std::min(text.size() - put, BlockChars - last.size());
        last.append(text.sliced(put, part));
        put += part;
    }
}

void MemoText::Clear()
{
    blocks_.assign(1, Block{QString(), {0}});
    size_ = 0;
    rowCount_ = 1;
    pending_ = -1;
    follows_ = LLONG_MAX;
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
    for (Block& block : blocks_)
        block.wrapped = false;
    pending_ = 0;
    follows_ = LLONG_MAX;
}

bool MemoText::WrapPending(qsizetype chars)
{
    if (pending_ < 0)
        return false;
    const Wrapped wrapped = Wrap(pending_, pending_, pending_ + chars, true);
    if (wrapped.cut >= 0)
        follows_ = std::max(follows_, wrapped.cut);
    pending_ = wrapped.at;
    return pending_ >= 0;
}

bool MemoText::WrapPendingBefore(qsizetype pos, qsizetype most)
{
    if (pending_ < 0 || pending_ >= pos || pos - pending_ > most)
        return false;
    while (pending_ >= 0 && pending_ < pos)
        WrapPending(pos - pending_);
    return true;
}

bool MemoText::WrapRow(qsizetype row)
{
    Place p = ByRow(row);
    // The block's last row ends in the next one.
    if (blocks_[p.block].wrapped && !IsLast(p.block) && row + 1 == p.row + qsizetype(blocks_[p.block].rows.size())) {
        p.pos += blocks_[p.block].text.size();
        p.row = row + 1;
        ++p.block;
    }
    if (blocks_[p.block].wrapped)
        return false;
    WrapBlock(p);
    return true;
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
    Place p = ByRow(row);
    const std::size_t i = std::size_t(row - p.row) + 1;
    const qsizetype start = p.pos + blocks_[p.block].rows[i - 1];
    qsizetype end = size_;
    if (i < blocks_[p.block].rows.size()) {
        end = p.pos + blocks_[p.block].rows[i];
    } else {
        // The row goes on into the blocks after, up to the next row start.
        while (!IsLast(p.block)) {
            p.pos += blocks_[p.block].text.size();
            if (!blocks_[++p.block].rows.empty()) {
                end = p.pos + blocks_[p.block].rows.front();
                break;
            }
        }
    }
    if (end > start && At(end - 1) == u'\n')
        --end;
    return end;
}

QChar MemoText::At(qsizetype pos) const
{
    const Place p = ByPos(pos);
    return blocks_[p.block].text[pos - p.pos];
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

void MemoText::Append(Place p, qsizetype from, qsizetype to, QString& text) const
{
    for (; p.pos < to && p.block < blocks_.size(); ++p.block) {
        const QString& block = blocks_[p.block].text;
        const qsizetype start = std::max(from, p.pos) - p.pos;
        text += QStringView(block).sliced(start, std::min(to - p.pos, block.size()) - start);
        p.pos += block.size();
    }
}

QStringView MemoText::Piece(Place p, qsizetype from, qsizetype to) const
{
    const QString& block = blocks_[p.block].text;
    if (to - p.pos <= block.size())
        return QStringView(block).sliced(from - p.pos, to - from);
    piece_.clear();
    Append(p, from, to, piece_);
    return piece_;
}

MemoText::Wrapped MemoText::Wrap(qsizetype from, qsizetype settled, qsizetype stop, bool onward, qsizetype* laid)
{
    const Place first = ByPos(from);
    Place p = first;
    // The block's row starts from the wrap on, as they were.
    std::vector<int> old;
    const auto open = [&](int at) {
        std::vector<int>& rows = blocks_[p.block].rows;
        const auto taken = std::lower_bound(rows.begin(), rows.end(), at);
        old.assign(taken, rows.end());
        rowCount_ -= qsizetype(old.size());
        rows.erase(taken, rows.end());
    };
    qsizetype count = 0;
    qsizetype stoppedAt = -1;
    qsizetype last = from; // the last row start laid, or where the old rows took over
    enum class Step { On, Stopped, Settled };
    // Adds a row start at s, in the block holding it.
    const auto add = [&](qsizetype s) {
        while (s >= p.pos + blocks_[p.block].text.size() && !IsLast(p.block)) {
            blocks_[p.block].wrapped = true;
            const qsizetype next = p.pos + blocks_[p.block].text.size();
            // Stops once past stop, having laid a row start past from.
            if (next >= stop && last > from) {
                stoppedAt = next;
                return Step::Stopped;
            }
            p.row += qsizetype(blocks_[p.block].rows.size());
            p.pos = next;
            ++p.block;
            open(0);
        }
        std::vector<int>& rows = blocks_[p.block].rows;
        const int at = int(s - p.pos);
        last = s;
        if (s >= settled && blocks_[p.block].wrapped) {
            const auto same = std::lower_bound(old.begin(), old.end(), at);
            if (same != old.end() && *same == at) {
                rowCount_ += old.end() - same;
                rows.insert(rows.end(), same, old.end());
                old.clear();
                return Step::Settled;
            }
        }
        rows.push_back(at);
        ++rowCount_;
        ++count;
        return Step::On;
    };
    const auto done = [&](qsizetype at, bool settledHere) {
        hint_ = first;
        if (laid)
            *laid = count;
        return Wrapped{at, settledHere, stoppedAt};
    };
    // The last row runs to the text's end, over any blocks left.
    const auto toEnd = [&]() {
        blocks_[p.block].wrapped = true;
        for (std::size_t i = p.block + 1; i < blocks_.size(); ++i) {
            rowCount_ -= qsizetype(blocks_[i].rows.size());
            blocks_[i].rows.clear();
            blocks_[i].wrapped = true;
        }
        return done(-1, false);
    };

    open(int(from - p.pos));
    std::vector<int> starts;
    int pieceChars = int(std::clamp<qsizetype>(settled - from, FirstPieceChars, PieceChars));
    for (Step step = add(from); step != Step::Stopped;) {
        if (step == Step::Settled) {
            if (!onward)
                return done(last, true);
            if (last >= follows_)
                return done(-1, true);
            // The rest of the block follows from here as it stands.
            last = p.pos + blocks_[p.block].rows.back();
        }
        const qsizetype s = last;
        if (s == size_)
            return toEnd();
        const qsizetype pieceEnd = std::min(size_, s + pieceChars);
        pieceChars = std::min(2 * pieceChars, PieceChars);
        const QStringView piece = Piece(p, s, pieceEnd);
        const qsizetype lineBreak = piece.indexOf(u'\n');
        const qsizetype end = lineBreak >= 0 ? s + lineBreak : pieceEnd;
        // A piece that ends inside a line may end inside its last row.
        const bool partial = lineBreak < 0 && pieceEnd < size_;
        starts.clear();
        BreakRows(piece.first(end - s), starts);
        const std::size_t whole = partial && starts.size() > 1 ? starts.size() - 1 : starts.size();
        step = Step::On;
        for (std::size_t i = 1; i < whole && step == Step::On; ++i)
            step = add(s + starts[i]);
        if (step != Step::On)
            continue;
        if (!partial && lineBreak < 0)
            return toEnd();
        step = add(!partial ? end + 1 : whole < starts.size() ? s + starts[whole] : end);
    }
    return done(last, false);
}

void MemoText::WrapBlock(const Place& p)
{
    // Carries on from the last row of the block before where that one is
    // wrapped; else from the block's start where a line starts there, or
    // from its first row start as it stood.
    const Block& block = blocks_[p.block];
    qsizetype from = p.pos;
    if (p.block > 0) {
        const Block& before = blocks_[p.block - 1];
        if (before.wrapped && !before.rows.empty())
            from = p.pos - before.text.size() + before.rows.back();
        else if (before.text.back() != u'\n' && !block.rows.empty())
            from = p.pos + block.rows.front();
    }
    Wrap(from, LLONG_MAX, p.pos + block.text.size(), false);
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

bool MemoText::Rebalance(std::size_t index)
{
    if (blocks_[index].text.size() > 2 * BlockChars) {
        Split(index);
        return true;
    }
    // The last block is where a log grows. While rows are still to be
    // wrapped, where they meet the old ones must stay a block's end.
    if (IsLast(index) || blocks_[index].text.size() >= BlockChars / 4 || pending_ >= 0)
        return false;
    Join(index);
    if (blocks_[index].text.size() > 2 * BlockChars)
        Split(index);
    return true;
}

void MemoText::Join(std::size_t index)
{
    Block& block = blocks_[index];
    const Block& next = blocks_[index + 1];
    const int shift = int(block.text.size());
    for (int r : next.rows)
        block.rows.push_back(r + shift);
    block.text += next.text;
    blocks_.erase(blocks_.begin() + qsizetype(index) + 1);
}

// Cuts the block into blocks of BlockChars, the last one taking the rest.
void MemoText::Split(std::size_t index)
{
    Block whole = std::move(blocks_[index]);
    const qsizetype size = whole.text.size();
    std::vector<Block> parts(std::size_t(size / BlockChars));
    auto row = whole.rows.begin();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int from = int(i) * BlockChars;
        const int to = i + 1 == parts.size() ? int(size) : from + BlockChars;
        const auto end = i + 1 == parts.size() ? whole.rows.end() : std::lower_bound(row, whole.rows.end(), to);
        parts[i].text = QStringView(whole.text).sliced(from, to - from).toString();
        parts[i].wrapped = whole.wrapped;
        parts[i].rows.reserve(std::size_t(end - row));
        for (; row != end; ++row)
            parts[i].rows.push_back(*row - from);
    }
    blocks_[index] = std::move(parts.front());
    blocks_.insert(blocks_.begin() + qsizetype(index) + 1, std::make_move_iterator(parts.begin() + 1),
                   std::make_move_iterator(parts.end()));
}
