/*
 * Swallows every update request the window gets and arms resume_. The callback of resume_ posts a
 * fresh request and marks it with resuming_, and only that request passes.
 */
#include "monitor/PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

PaintPacer::PaintPacer(QWidget* window)
    : QObject(window), window_(window), resume_([this] {
          // Tells the filter that the next request is the pacer's own.
          resuming_ = true;
          QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
      })
{
    window_->installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return false;
    if (resuming_) {
        resuming_ = false;
        resume_.Ran();
        return false;
    }
    // What changed stays marked; the request let through later paints it.
    resume_.Arm();
    return true;
}
