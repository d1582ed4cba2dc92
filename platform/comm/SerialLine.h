#pragma once

#include <string>

namespace platform {

// Whether device names a serial line that the link may open, decided without
// opening it: a terminal device (by its sysfs class under sysfsRoot, or a
// pseudo-terminal slave) that is not the controlling terminal (/dev/tty, or
// the device it stands for), a virtual console, the system console or the
// pseudo-terminal multiplexer. Symlinks are followed as an open follows them.
bool IsSerialLine(const std::string& device, const std::string& sysfsRoot = "/sys");

} // namespace platform
