#pragma once

#include <sys/stat.h>

#include <string>

namespace platform {

// Whether the file described by info (as fstat gives it) is a serial line
// that the link may open, decided without opening it: a terminal device (by
// its sysfs class under sysfsRoot, or a pseudo-terminal slave) that is not
// the controlling terminal (/dev/tty, or the device it stands for), a virtual
// console, a console that consoleList (the format of /proc/consoles) names,
// or the pseudo-terminal multiplexer. A console list that cannot be read
// lets nothing pass.
bool IsSerialLine(const struct stat& info, const std::string& sysfsRoot = "/sys",
                  const std::string& consoleList = "/proc/consoles");

} // namespace platform
