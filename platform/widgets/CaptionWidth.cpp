#include "platform/widgets/CaptionWidth.h"

#include <QFontMetrics>

#include <cmath>

CaptionWidth::CaptionWidth(const QFont& font) : font_(font)
{
}

int CaptionWidth::operator()(const QString& caption) const
{
    const DigitGlyphs* digits = caption.isEmpty() || !DigitGlyphs::AllDigits(caption) ? nullptr : Digits();
    if (!digits)
        return QFontMetrics(font_).horizontalAdvance(caption);
    // Advances are whole 64ths of a pixel, so the sum is exact; Qt rounds it
    // half up.
    return int(std::floor(caption.size() * digits->advance + 0.5));
}

const DigitGlyphs* CaptionWidth::Digits() const
{
    if (!digits_)
        digits_ = DigitGlyphs::Of(font_);
    return *digits_ ? &**digits_ : nullptr;
}
