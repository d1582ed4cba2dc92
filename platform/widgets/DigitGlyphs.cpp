/*
 * Lays text out on one unwrapped line, and tests whether a font sets digits uniformly. It lays out
 * every ordered digit pair once and checks each glyph and position against one glyph per digit and
 * one shared advance.
 */
#include "platform/widgets/DigitGlyphs.h"

#include "platform/widgets/PlainGlyphs.h"

#include <QTextLayout>

#include <algorithm>

QList<QGlyphRun> OneLineGlyphRuns(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setPosition({0, 0});
    layout.endLayout();
    return layout.glyphRuns();
}

std::optional<DigitGlyphs> DigitGlyphs::Of(const QFont& font)
{
    const QString pairs = PlainGlyphs::Pairs(u"0123456789");
    const QList<QGlyphRun> runs = OneLineGlyphRuns(pairs, font);
    // Split runs, or merged or substituted glyphs, rule the font out.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != pairs.size())
        return std::nullopt;
    const QList<quint32> indexes = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    DigitGlyphs digits;
    digits.font = runs[0].rawFont();
    digits.advance = positions[1].x() - positions[0].x();
    digits.baseline = positions[0].y();
    std::array<bool, 10> seen{};
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const int digit = pairs[i].unicode() - u'0';
        if (!seen[digit]) {
            digits.glyphs[digit] = indexes[i];
            seen[digit] = true;
        }
        // A digit with two glyphs, or any kerned pair, fails: character 11 must stand exactly 11
        // advances from the first.
        if (indexes[i] != digits.glyphs[digit]
            || positions[i] != QPointF(positions[0].x() + i * digits.advance, digits.baseline))
            return std::nullopt;
    }
    for (const quint32 glyph : digits.glyphs) {
        const QRectF outline = digits.font.boundingRect(glyph);
        // The bounds start at 0, so the origin always lies within them.
        digits.inkLeft = std::min(digits.inkLeft, outline.left());
        digits.inkRight = std::max(digits.inkRight, outline.right());
    }
    return digits;
}

bool DigitGlyphs::AllDigits(const QString& text)
{
    // An empty text counts as all digits.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
