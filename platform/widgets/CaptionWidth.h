#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The width QFontMetrics::horizontalAdvance gives a caption, without shaping
// captions of decimal digits (readings and counts, set for every frame) where
// the font gives every digit one advance and kerns no pair of them.
class CaptionWidth {
public:
    explicit CaptionWidth(const QFont& font);

    int operator()(const QString& caption) const;

private:
    QFont font_;
    // The digits' one advance, once looked at; none where they differ.
    mutable std::optional<std::optional<qreal>> digitAdvance_;
};
