#pragma once

// Every variable that more than one file of the program shares, each with who
// writes it and on which thread; only the window-free core declares its own.
// All live for the whole run. The main window's pointer, Form1, is declared
// with its class in monitor/TForm1.h; state that one file keeps to itself
// stays in that file.

#include "core/FrameDecoder.h"
#include "platform/comm/SystemApi.h"

#include <QString>

#include <atomic>
#include <cstdint>

// The serial link (serial/PortOpenClose.cpp, WatchActive serial/Watcher.cpp).
// The UI thread writes all of them; the watcher thread only reads ComHandle,
// ReadDoneEvent and WatchActive, afresh at each use.

// The open port; nullptr while none is open and after a teardown. Open and
// teardown write it.
extern std::atomic<platform::PortHandle> ComHandle;
// Signalled: no notification outstanding. Created signalled by each open,
// reset by the watcher, set by the reader once it has read.
extern std::atomic<platform::EventHandle> ReadDoneEvent;
// Keeps the watcher looping; open raises it, teardown lowers it.
extern std::atomic<bool> WatchActive;
// The record of every read of the port; zeroed by each open, used by the
// reader on the UI thread.
extern platform::OVERLAPPED ReadOverlapped;
// Raised by each open once it has created its ReadDoneEvent: code that shows
// a message compares it before and after to know whether its port is still
// the one open. UI thread only.
extern std::uint64_t OpenCount;

// The framing state (FramePos, FrameLen, LenKnown, InFrame, FrameBuf), kept
// across batches; ParseReceivedData steps it on the UI thread
// (monitor/ParseReceivedData.cpp).
extern FrameDecoder Framing;

// The chart scaling's variables (SampleIndex, YRing, YRingPos, MaxHold,
// MinHold) are the window-free core's own, declared with the steps that use
// them in core/ChartScaling.h.

// The counters and the decoder's last texts, UI thread only.

// Bytes received since start or the last clear; Label10 shows it.
// ParseReceivedData adds, the clear button zeroes (monitor/ParseReceivedData.cpp).
extern std::int32_t RxTotal;
// Bytes handed to the port for writing since start or the last clear; Label9
// shows it. SendHexCommand adds, the clear button zeroes
// (serial/HexCommandWriter.cpp).
extern std::int32_t TxTotal;
// The mode and time-code texts that last chose Label13's and Label18's text;
// ParseReceivedData writes them, FormCreate (serial/PortDiscovery.cpp) sets
// the mode text's start value (monitor/ParseReceivedData.cpp).
extern QString PrevModeText;
extern QString PrevTimeText;
