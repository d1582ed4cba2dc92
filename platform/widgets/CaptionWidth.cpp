#include "platform/widgets/CaptionWidth.h"

#include <QFontMetrics>

#include <cmath>

CaptionWidth::CaptionWidth(const QFont& font) : font_(font)
{
}

int CaptionWidth::operator()(const QString& caption) const
{
    if (caption.isEmpty() || !DigitGlyphs::AllDigits(caption))
        return QFontMetrics(font_).horizontalAdvance(caption);
    if (!digits_)
        digits_ = DigitGlyphs::Of(font_);
    if (!*digits_)
        return QFontMetrics(font_).horizontalAdvance(caption);
    // Advances are whole 64ths of a pixel, so the sum is exact; Qt rounds it
    // half up.
    return int(std::floor(caption.size() * (*digits_)->advance + 0.5));
}
