#pragma once

// Every variable that more than one file shares, each with who writes it and
// on which thread. All live for the whole run. The main window's pointer,
// Form1, is declared with its class in monitor/TForm1.h; state that one file
// keeps to itself stays in that file.

#include "core/FrameDecoder.h"
#include "platform/SystemApi.h"

#include <QString>

#include <array>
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

// The chart scaling (core/ChartScaling.cpp); the after-add steps and the
// clear button write them on the UI thread.

// x of the next chart point; the decoder raises it after each point it adds.
extern std::int64_t SampleIndex;
// The y values of the last 200 points, in a ring; unwritten cells hold 0.0.
extern std::array<double, 200> YRing;
// The cell the current point's y takes at the end of the after-add steps.
extern std::int32_t YRingPos;
// Countdowns of the top and the bottom bound; one at 0 makes the next point
// scan the ring. Unsigned 8-bit: a new extreme at ring cell 0 sets 255.
extern std::uint8_t MaxHold;
extern std::uint8_t MinHold;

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
