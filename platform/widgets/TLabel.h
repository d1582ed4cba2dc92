#pragma once

#include "platform/widgets/CaptionWidth.h"
#include "platform/widgets/CaptionPainter.h"

#include <QLabel>

#include <optional>

// A label that sizes itself to its text on one line: a longer caption grows to
// the right from the label's left edge; nothing else moves. It is opaque in its
// parent's colour (the palette's Window role, inherited unless set).
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    // Hides QLabel::setText so every caption change re-sizes the label.
    void setText(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void AdjustBounds();
    std::optional<QRect> ChangedDigits(const QString& from, const QString& to) const;

    // Of the label's font, kept from one font change to the next.
    CaptionWidth width_;
    int height_ = 0;
    CaptionPainter caption_;
};
