#include "platform/widgets/TLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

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
    const std::optional<QRect> changed = ChangedDigits(this->text(), text);
    if (!changed) {
        QLabel::setText(text);
        AdjustBounds();
        return;
    }
    // A reading changes a digit or two at a time; QLabel would repaint the
    // whole caption.
    const bool disabled = testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled);
    QLabel::setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, disabled);
    update(*changed);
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

// Where the digits that differ stand, with what any digit's outline and its
// smoothing reach beyond its place, for two captions of as many digits in a
// font that sets them all alike; none for any other change.
std::optional<QRect> TLabel::ChangedDigits(const QString& from, const QString& to) const
{
    const DigitGlyphs* digits = width_.Digits();
    if (!digits || from.size() != to.size() || from.isEmpty() || !DigitGlyphs::AllDigits(from)
        || !DigitGlyphs::AllDigits(to))
        return std::nullopt;
    qsizetype first = 0;
    while (from[first] == to[first])
        ++first;
    qsizetype last = to.size() - 1;
    while (from[last] == to[last])
        --last;
    const QPoint origin = contentsRect().topLeft();
    const int left = int(std::floor(first * digits->advance + digits->inkLeft)) - 2;
    const int right = int(std::ceil(last * digits->advance + digits->inkRight)) + 2;
    return QRect(origin.x() + left, 0, right - left, height()) & rect();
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
