#pragma once

// The serial link's steps that other files call; its state is in
// core/Globals.h.

#include "core/Globals.h"

#include <QString>

namespace platform {
class DoneFlag;
}

// A message box of the link: no owner window, caption "Notice".
void Notice(const QString& text);

// Shuts the port: stops the watcher, then closes ReadDoneEvent and the port
// (purging it first when asked). Runs on the window's thread, which goes on
// handling its messages while the watcher is awaited.
void TearDownPort(bool purge);

// The watcher thread's body; raises leftLoop once it is out of its loop, before
// any message of its own.
void CommWatchThread(platform::DoneFlag& leftLoop);

// For the way out, once the message loop has ended and before the window is
// destroyed: ends every watcher (also one that shows a message), so that none
// uses the window again. Closes nothing else.
void ShutDownSerialLink();
