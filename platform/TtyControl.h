#pragma once

// The Linux terminal calls behind the comm layer, kept apart because the
// kernel's termios2 header cannot share a file with <termios.h>. Each returns
// false with errno set when the call fails.

#include "platform/SystemApi.h"

#include <cstdint>

namespace platform::tty {

// Whether fd is a terminal (its line settings can be read).
bool IsTerminal(int fd);

// Speed (the output speed), data bits, parity, stop bits and RTS/CTS.
bool ReadLine(int fd, DCB& dcb);

// Raw binary mode with the settings of dcb; the speed may be any rate.
// Values outside the DCB's ranges fail with EINVAL and change nothing.
bool WriteLine(int fd, const DCB& dcb);

bool SetExclusive(int fd, bool exclusive);
bool RaiseDtr(int fd);
bool QueuedInput(int fd, std::uint32_t& count);
bool QueuedOutput(int fd, std::uint32_t& count);
bool Flush(int fd, bool input, bool output);

} // namespace platform::tty
