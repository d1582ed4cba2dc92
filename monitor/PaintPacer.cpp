#include "monitor/PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

constexpr qint64 kIntervalMs = 33;

} // namespace

PaintPacer::PaintPacer(QWidget* window) : QObject(window), window_(window)
{
    resume_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, [this] {
        resuming_ = true;
        QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
    window_->installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return false;
    if (resuming_) {
        resuming_ = false;
        sincePaint_.start();
        return false;
    }
    // What changed stays marked; the request let through later paints it.
    if (!resume_.isActive()) {
        const qint64 since = sincePaint_.isValid() ? sincePaint_.elapsed() : kIntervalMs;
        resume_.start(static_cast<int>(std::max<qint64>(0, kIntervalMs - since)));
    }
    return true;
}
