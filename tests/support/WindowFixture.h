#pragma once

#include "monitor/TForm1.h"
#include "tests/support/RecordingPresenter.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Forgets the boxes earlier tests recorded and the action they left to run
// while one is open.
inline void ClearDialogs()
{
    RecordingPresenter& presenter = RecordingPresenter::instance();
    presenter.shown.clear();
    presenter.whileShown = nullptr;
}

// Makes a fresh main window, shows it and waits until it is on screen. The
// old window goes first: only one may be Form1. Call it through
// ASSERT_NO_FATAL_FAILURE so that a window that never appears stops the set-up.
inline void ShowNewWindow(std::unique_ptr<TForm1>& form)
{
    form.reset();
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
}

// A click that comes the operator's way, through the window system: a modal
// box holds it back from the windows it blocks. (QTest's widget clicks are
// delivered to the widget directly, past any modal box.)
inline void ClickAsTheOperator(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// The texts of the boxes recorded so far, in order.
inline QStringList ShownTexts()
{
    QStringList texts;
    for (const auto& request : RecordingPresenter::instance().shown) texts << request.text;
    return texts;
}
