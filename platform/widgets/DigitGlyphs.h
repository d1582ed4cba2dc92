#pragma once

#include <QGlyphRun>
#include <QList>
#include <QRawFont>
#include <QString>

#include <array>
#include <optional>

// The glyphs of text laid out by Qt on one line, unwrapped, from (0, 0).
QList<QGlyphRun> OneLineGlyphRuns(const QString& text, const QFont& font);

// How a font sets decimal digits, where it sets them all alike: one glyph
// for each digit, one advance for all, and no pair of them moved apart or
// together. Then a text of digits needs no shaping: digit i of it stands at
// i advances, on the baseline.
struct DigitGlyphs {
    // Looked at once by laying out every pair of digits.
    static std::optional<DigitGlyphs> Of(const QFont& font);

    static bool AllDigits(const QString& text);

    QRawFont font;
    std::array<quint32, 10> glyphs{};
    qreal advance = 0;
    qreal baseline = 0;
    // How far any digit's outline reaches left and right of its place.
    qreal inkLeft = 0;
    qreal inkRight = 0;
};
