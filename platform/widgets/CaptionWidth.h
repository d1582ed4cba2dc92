#pragma once

#include "platform/widgets/DigitGlyphs.h"

#include <QFont>
#include <QString>

#include <optional>

// The width QFontMetrics::horizontalAdvance gives a caption, without shaping
// captions of decimal digits (readings and counts, set for every frame) where
// the font sets all digits alike.
class CaptionWidth {
public:
    explicit CaptionWidth(const QFont& font);

    int operator()(const QString& caption) const;
    // How the font sets digits, where it sets them all alike.
    const DigitGlyphs* Digits() const;

private:
    QFont font_;
    // Looked at with the first caption of digits.
    mutable std::optional<std::optional<DigitGlyphs>> digits_;
};
