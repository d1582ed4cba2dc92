/*
 * Draws a status bar with one sunken panel and leaves the panel's contents to the OnDrawPanel
 * callback. The callback gets a painter clipped to the panel, set up with the bar's font and
 * button colours. SetPanelText stores the text and repaints only the panel.
 */
#include "platform/widgets/TStatusBar.h"

#include <QApplication>
#include <QPainter>
#include <qdrawutil.h>

namespace {

constexpr int kTopBorder = 2; // the bar's gap above its panels
constexpr int kEdge = 1;      // the panel's sunken edge

} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    // Marked as set in every attribute, so the window's font does not reach it.
    QFont systemFont = QApplication::font("QStatusBar");
    systemFont.setResolveMask(QFont::AllPropertiesResolved);
    setFont(systemFont);
}

void TStatusBar::SetPanelText(const QString& text)
{
    if (panel_.Text == text)
        return;
    panel_.Text = text;
    // Only the panel is repainted; the frame does not change.
    update(PanelRect());
}

QRect TStatusBar::PanelRect() const
{
    return rect().adjusted(kEdge, kTopBorder + kEdge, -kEdge, -kEdge);
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inner = PanelRect();
    // The frame lies on the kEdge ring just outside the panel's inner rectangle.
    qDrawShadePanel(&painter, inner.adjusted(-kEdge, -kEdge, kEdge, kEdge), palette(), true, kEdge);
    if (!OnDrawPanel)
        return;
    painter.setClipRect(inner);
    painter.setFont(font());
    painter.setPen(palette().buttonText().color());
    painter.setBrush(palette().button().color());
    painter.setBackground(palette().button().color());
    // Opaque mode fills text backgrounds with the button colour.
    painter.setBackgroundMode(Qt::OpaqueMode);
    // canvas_ points at the painter only while the callback runs, and is null otherwise.
    canvas_ = &painter;
    OnDrawPanel(this, panel_, inner);
    canvas_ = nullptr;
}
