#pragma once

// The serial link's steps that other files call; its state is in
// monitor/Globals.h.

#include "monitor/Globals.h"

#include <QString>

// A message box of the link: no owner window, caption "Notice".
void Notice(const QString& text);

// Shuts the port: stops the watcher, then closes ReadDoneEvent and the port
// (purging it first when asked). Runs on the window's thread, which goes on
// handling its messages while the watcher is awaited.
void TearDownPort(bool purge);

// Taken before a step that shows a message, which handles events, so that
// the port may be closed and another opened meanwhile: tells afterwards
// whether no open has run since, that is whether the port open now, if any,
// is the one open when it was taken.
class PortCheck {
public:
    bool SamePort() const { return OpenCount == openCount_; }

private:
    std::uint64_t openCount_ = OpenCount;
};
