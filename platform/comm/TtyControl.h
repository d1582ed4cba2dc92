#pragma once

// The Linux terminal calls behind the comm layer, kept apart because the
// kernel's termios2 header cannot share a file with <termios.h>. Each returns
// false with errno set when the call fails.

#include "platform/comm/SystemApi.h"

#include <cstdint>

namespace platform::tty {

// Speed (the output speed) and RTS/CTS.
bool ReadLine(int fd, DCB& dcb);

// Raw binary 8N1 with the speed and RTS/CTS of dcb; the speed may be any
// rate. Values outside the DCB's ranges, and a speed the driver does not
// take, fail with EINVAL and leave the line as it was.
bool WriteLine(int fd, const DCB& dcb);

// Whether the line runs at the asked speed. Linux drivers put the nearest
// rate they can make in place of one they cannot, and report what they set;
// a UART that tells its base rate (its rate at divisor 1, baseRate > 0)
// reports the rate asked of it but runs at baseRate / round(baseRate /
// reported), so that rate is the one that counts. Within 2 % the line still
// works (a 10-bit frame tolerates about 5 % between both ends), so a rate
// rounded to the driver's divisor counts as taken; further off the port would
// run at a speed nobody chose.
bool SpeedTaken(std::uint32_t asked, std::uint32_t reported, std::uint32_t baseRate);

bool SetExclusive(int fd, bool exclusive);
bool RaiseDtr(int fd);
bool QueuedInput(int fd, std::uint32_t& count);
bool Flush(int fd, bool input, bool output);

} // namespace platform::tty
