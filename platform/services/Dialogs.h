#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace platform {

enum class BoxKind {
    Plain,      // the plain message dialog: modal, program title as caption, no icon
    Ownerless,  // a message box without owner window: the main window stays usable
    Owned,      // a message box owned by the main window
    Exception,  // the exception box: stop icon, program title as caption
};

struct DialogRequest {
    BoxKind kind;
    QString caption;
    QString text;
    QWidget* owner = nullptr; // the owner window of an Owned box
};

// Shows a box and returns once it has been dismissed; always called on the UI
// thread. Tests install their own to record what was shown and dismiss it.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    virtual void present(const DialogRequest& request) = 0;
};

// nullptr restores the Qt presenter.
void SetDialogPresenter(DialogPresenter* presenter);

// The plain message dialog.
void ShowMessage(const QString& text);

// A message box with an OK button. owner == nullptr gives a box without owner
// window; with an owner, that window takes no input while the box is shown. A
// null caption gives the system's default caption. Callable from any
// thread: from another thread the box is shown on the UI thread and the caller
// waits until it is dismissed (or the program is on its way out).
void MessageBoxA(QWidget* owner, const QString& text, const QString& caption);

// The exception box for an exception that a handler left unhandled.
void ShowException(const std::exception& error);

// The exception box's text: the message, plus a full stop when it is not empty
// and its last character's code is above that of ".".
QString ExceptionBoxText(const QString& message);

// On the way out: releases every thread waiting in MessageBoxA and makes later
// calls from other threads return at once.
void AbandonPendingBoxes();

} // namespace platform
