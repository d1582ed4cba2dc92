#pragma once

// The state of the serial link: the port, the reader's event and the
// watcher's flag live for the whole run. The window's thread writes them; the
// watcher thread only reads them, afresh at each use.

#include "platform/SystemApi.h"

#include <QString>

#include <atomic>
#include <cstdint>

namespace platform {
class DoneFlag;
}

// The open port; nullptr while none is open and after a teardown.
extern std::atomic<platform::PortHandle> ComHandle;
// Signalled: no notification outstanding. Created signalled by each open.
extern std::atomic<platform::EventHandle> ReadDoneEvent;
// Keeps the watcher looping.
extern std::atomic<bool> WatchActive;
// The record of every read of the port; zeroed by each open.
extern platform::OVERLAPPED ReadOverlapped;
// Raised by each open once it has created its ReadDoneEvent: a reader that
// shows a message compares it before and after to know whether its port is
// still the one open.
extern std::uint64_t OpenCount;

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
