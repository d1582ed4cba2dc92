#include "platform/widgets/CaptionWidth.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

namespace {

bool AllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The advance every digit has alone and beside every other, if they share one.
std::optional<qreal> DigitAdvance(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QChar(u'0'));
    for (char16_t a = u'0'; a <= u'9'; ++a) {
        if (metrics.horizontalAdvance(QChar(a)) != advance)
            return std::nullopt;
        for (char16_t b = u'0'; b <= u'9'; ++b) {
            const QChar pair[] = {QChar(a), QChar(b)};
            if (metrics.horizontalAdvance(QString(pair, 2)) != 2 * advance)
                return std::nullopt;
        }
    }
    return advance;
}

} // namespace

CaptionWidth::CaptionWidth(const QFont& font) : font_(font)
{
}

int CaptionWidth::operator()(const QString& caption) const
{
    if (caption.isEmpty() || !AllDigits(caption))
        return QFontMetrics(font_).horizontalAdvance(caption);
    if (!digitAdvance_)
        digitAdvance_ = DigitAdvance(font_);
    if (!*digitAdvance_)
        return QFontMetrics(font_).horizontalAdvance(caption);
    // Advances are whole 64ths of a pixel, so the sum is exact; Qt rounds it
    // half up.
    return int(std::floor(caption.size() * **digitAdvance_ + 0.5));
}
