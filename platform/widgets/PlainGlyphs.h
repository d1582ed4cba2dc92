#pragma once

#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>

#include <array>
#include <bitset>
#include <optional>

// How a font sets the characters of a small set where it sets each alike
// wherever it stands among them: one glyph and one advance for each, and no
// pair of them moved apart or together. A text of them then needs no
// shaping: each character stands where the advances before it end.
class PlainGlyphs {
public:
    // The text holding every pair of characters, for a set of printable
    // ASCII characters, as laid out on one line.
    static QString Pairs(QStringView characters);
    // Looked at in the glyph runs that the layout of Pairs gave.
    static std::optional<PlainGlyphs> Of(QStringView characters, const QList<QGlyphRun>& pairs);

    // The glyphs of text where the laid-out line put them, or none when a
    // character is not of the set.
    std::optional<QGlyphRun> Run(QStringView text) const;

private:
    QRawFont font_;
    std::bitset<128> known_;
    std::array<quint32, 128> glyphs_{};
    std::array<qreal, 128> advances_{};
    QPointF origin_;
};
