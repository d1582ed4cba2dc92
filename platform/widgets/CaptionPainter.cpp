#include "platform/widgets/CaptionPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace {

// Qt draws glyphs larger than this many pixels as filled outlines.
constexpr int kLargestCachedGlyph = 64;

// A position's place within its pixel, in Qt's 1/64 units.
int SubPixel(qreal v)
{
    return int(std::lround((v - std::floor(v)) * 64)) & 63;
}

bool IsPlainLine(const QString& text)
{
    for (const QChar c : text)
        if (c == u'&' || c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return false;
    return !text.isEmpty();
}

} // namespace

bool CaptionPainter::Draw(QPainter& painter, QPoint origin, const QString& text, const QFont& font,
                          const QColor& colour)
{
    if (!IsPlainLine(text))
        return false;
    if (font != font_ || colour != colour_) {
        font_ = font;
        colour_ = colour;
        glyphs_.clear();
        digits_.reset();
        text_.clear();
    }
    if (text != text_)
        LayOut(text);
    const auto cached = [](const QGlyphRun& run) { return run.rawFont().pixelSize() <= kLargestCachedGlyph; };
    if (std::all_of(runs_.cbegin(), runs_.cend(), cached)) {
        painter.setPen(colour);
        for (const QGlyphRun& run : std::as_const(runs_))
            painter.drawGlyphRun(origin, run);
        return true;
    }
    // The images hold device pixels as filled on whole-pixel places.
    const QTransform device = painter.deviceTransform();
    if (std::any_of(runs_.cbegin(), runs_.cend(), cached) || device.type() > QTransform::TxTranslate
        || device.dx() != std::floor(device.dx()) || device.dy() != std::floor(device.dy()))
        return false;
    struct Placed {
        const Glyph* glyph;
        QPoint at;
    };
    QVarLengthArray<Placed, 16> placed;
    for (const QGlyphRun& run : std::as_const(runs_)) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QPointF p = positions[i];
            const Glyph& glyph = GlyphAt(raw, indexes[i], p);
            if (glyph.ink.isEmpty())
                continue;
            const QPoint at = origin + QPoint(int(std::floor(p.x())), int(std::floor(p.y()))) + glyph.offset;
            // One pixel apart at least: a pixel shared, or nearly, is
            // covered differently by the outlines filled together.
            const QRect ink = glyph.ink.translated(at).adjusted(-1, -1, 1, 1);
            for (const Placed& other : placed)
                if (ink.intersects(other.glyph->ink.translated(other.at)))
                    return false;
            placed.append({&glyph, at});
        }
    }
    for (const Placed& p : placed)
        painter.drawImage(p.at, p.glyph->tinted);
    return true;
}

void CaptionPainter::LayOut(const QString& text)
{
    text_ = text;
    if (DigitGlyphs::AllDigits(text)) {
        if (!digits_)
            digits_ = DigitGlyphs::Of(font_);
        if (*digits_) {
            const DigitGlyphs& digits = **digits_;
            QList<quint32> indexes;
            QList<QPointF> positions;
            for (qsizetype i = 0; i < text.size(); ++i) {
                indexes.append(digits.glyphs[text[i].unicode() - u'0']);
                positions.append({i * digits.advance, digits.baseline});
            }
            QGlyphRun run;
            run.setRawFont(digits.font);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            runs_ = {run};
            return;
        }
    }
    runs_ = OneLineGlyphRuns(text, font_);
}

const CaptionPainter::Glyph& CaptionPainter::GlyphAt(const QRawFont& font, quint32 index, QPointF position)
{
    const int subX = SubPixel(position.x());
    const int subY = SubPixel(position.y());
    const quint64 key = (quint64(index) << 12) | quint64(subX << 6) | quint64(subY);
    auto found = glyphs_.constFind(key);
    if (found != glyphs_.constEnd())
        return *found;

    // Bounds of the outline, then the glyph drawn by Qt itself: the same
    // outline code and fill as for a text.
    const QPointF sub(subX / 64.0, subY / 64.0);
    const QRect bounds = font.pathForGlyph(index).boundingRect().translated(sub).toAlignedRect().adjusted(-1, -1, 1, 1);
    Glyph glyph;
    QImage image(bounds.size().expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({index});
        run.setPositions({sub - QPointF(bounds.topLeft())});
        QPainter fill(&image);
        fill.setPen(colour_);
        fill.drawGlyphRun({0, 0}, run);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x])
                ink |= QRect(x, y, 1, 1);
    }
    // The fill's alpha is the glyph's coverage of each pixel, cut to the
    // pixels it touches; the colour times the coverage, by the rule that
    // filled the glyph, is what a paint blends.
    glyph.tinted = image.copy(ink).convertToFormat(QImage::Format_Alpha8).convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    QPainter tint(&glyph.tinted);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(glyph.tinted.rect(), colour_);
    tint.end();
    glyph.offset = bounds.topLeft() + ink.topLeft();
    glyph.ink = QRect(QPoint(0, 0), ink.size());
    return *glyphs_.insert(key, glyph);
}
