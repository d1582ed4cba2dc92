#include "platform/widgets/TLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

TLabel::TLabel(QWidget* parent) : QLabel(parent), width_(font()), height_(QFontMetrics(font()).height())
{
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(false);
    AdjustBounds();
}

void TLabel::setText(const QString& text)
{
    // Readings are set for every frame; the same caption must cost nothing.
    if (text == this->text()) return;
    QLabel::setText(text);
    AdjustBounds();
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        width_ = CaptionWidth(font());
        height_ = QFontMetrics(font()).height();
        AdjustBounds();
    }
}

// Readings change at every frame: their captions are drawn from glyph runs
// set without shaping, and the distance's large glyphs from images. What the
// caption painter leaves is drawn as QLabel draws it.
void TLabel::paintEvent(QPaintEvent* event)
{
    if (isEnabled()) {
        QPainter painter(this);
        if (caption_.Draw(painter, contentsRect().topLeft(), text(), font(), palette().color(foregroundRole())))
            return;
    }
    QLabel::paintEvent(event);
}

// Width and height of the text in the label's font; an empty caption keeps the
// size of one space so the label never collapses. Fixed, not just resized: a
// label whose size may vary asks its parent for a new layout at every caption
// change (an event posted and the event loop woken), and no layout places it.
void TLabel::AdjustBounds()
{
    const QString shown = text().isEmpty() ? QStringLiteral(" ") : text();
    setFixedSize(width_(shown), height_);
}
