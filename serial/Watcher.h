#pragma once

// The watcher thread of the open port: its start, its end at a teardown and
// on the way out. Its body and the reader it notifies are in
// serial/CommWatch.cpp; the link's state is in monitor/Globals.h.

namespace platform {
class DoneFlag;
}

// Starts the watcher of the port just opened; false when its thread could not
// be created.
bool StartWatcher();

// Brings the watcher out of its loop from any wait and awaits that on the
// window's thread, which goes on handling its messages meanwhile.
void StopWatcher();

// The watcher thread's body; raises leftLoop once it is out of its loop, before
// any message of its own.
void CommWatchThread(platform::DoneFlag& leftLoop);

// For the way out, once the message loop has ended and before the window is
// destroyed: ends every watcher (also one that shows a message), so that none
// uses the window again. Closes nothing else.
void ShutDownSerialLink();
