/*
 * Learns, from one laid-out line of every character pair, how a font sets a small character set,
 * then places texts of that set without shaping. Of requires a single glyph run with one glyph per
 * character. It keeps each character's first glyph, advance and baseline, and rejects the set if
 * any other place disagrees. Run then sets glyphs from the stored origin, adding advances.
 */
#include "platform/widgets/PlainGlyphs.h"

QString PlainGlyphs::Pairs(QStringView characters)
{
    QString pairs;
    // For n characters the text has n*n pairs, 2*n*n characters: "AB" gives "AAABBABB", so every
    // character stands after every other one and after itself.
    for (const QChar a : characters)
        for (const QChar b : characters)
            pairs.append(a).append(b);
    return pairs;
}

std::optional<PlainGlyphs> PlainGlyphs::Of(QStringView characters, const QList<QGlyphRun>& pairs)
{
    const QString text = Pairs(characters);
    // One run with exactly one glyph per character is needed to map glyphs to characters by index;
    // anything else yields no set.
    if (pairs.size() != 1 || pairs[0].glyphIndexes().size() != text.size())
        return std::nullopt;
    const QList<quint32> indexes = pairs[0].glyphIndexes();
    const QList<QPointF> positions = pairs[0].positions();
    PlainGlyphs plain;
    plain.font_ = pairs[0].rawFont();
    plain.origin_ = positions[0];
    // Each character's glyph and advance as first seen; every other place
    // must agree with them.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128)
            return std::nullopt;
        // The advance is the distance to the next glyph's position, so the text's last glyph has
        // none and gets only the check after the loop.
        const qreal advance = positions[i + 1].x() - positions[i].x();
        if (!plain.known_[c]) {
            plain.known_[c] = true;
            plain.glyphs_[c] = indexes[i];
            plain.advances_[c] = advance;
        }
        if (indexes[i] != plain.glyphs_[c] || advance != plain.advances_[c] || positions[i].y() != plain.origin_.y())
            return std::nullopt;
    }
    // The last character of the text is the set's last, seen before.
    if (indexes.last() != plain.glyphs_[text.back().unicode()] || positions.last().y() != plain.origin_.y())
        return std::nullopt;
    return plain;
}

std::optional<QGlyphRun> PlainGlyphs::Run(QStringView text) const
{
    QList<quint32> indexes(text.size());
    QList<QPointF> positions(text.size());
    QPointF at = origin_;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 128 || !known_[c])
            return std::nullopt;
        indexes[i] = glyphs_[c];
        positions[i] = at;
        at.rx() += advances_[c];
    }
    QGlyphRun run;
    run.setRawFont(font_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return run;
}
