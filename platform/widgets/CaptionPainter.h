#pragma once

#include "platform/widgets/DigitGlyphs.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class QPainter;

// Draws a label's caption, one line of text, from glyph runs kept while the
// caption stays; a caption of digits is set without shaping. Glyphs small
// enough for Qt's glyph cache are drawn by Qt from there. Larger ones Qt
// would fill as outlines at every paint: here Qt fills each glyph once per
// sub-pixel place on a transparent image, whose alpha, the glyph's coverage,
// is turned once into the colour times the coverage by the rule Qt's fill
// uses; a paint blends that as Qt blends a filled outline. The pixels
// are the text's own, but where the outline's coordinates, shifted by whole
// pixels, round an edge pixel a few levels apart; no two glyphs may touch the
// same pixel for that.
class CaptionPainter {
public:
    // Draws text with its line's top-left corner at origin, or does nothing
    // and returns false where it would not give Qt's own pixels: large
    // glyphs that come close enough to share a pixel, or on a painter that
    // scales or moves by part of a pixel; large and small glyphs in one
    // text; a text that is not one plain line.
    bool Draw(QPainter& painter, QPoint origin, const QString& text, const QFont& font, const QColor& colour);

private:
    struct Glyph {
        QImage tinted;   // the colour times the coverage of the pixels the glyph touches
        QPoint offset;   // of the image from the glyph's pixel position
        QRect ink;       // the image's own rectangle
    };

    const Glyph& GlyphAt(const QRawFont& font, quint32 index, QPointF position);

    // The glyph runs of text_, laid out by Qt or, for digits, set directly.
    void LayOut(const QString& text);

    QFont font_;
    QColor colour_;
    // How the font sets digits, looked at with the first text of digits.
    std::optional<std::optional<DigitGlyphs>> digits_;
    QString text_;
    QList<QGlyphRun> runs_;
    QHash<quint64, Glyph> glyphs_;
};
