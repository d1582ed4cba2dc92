#pragma once

#include <string>
#include <string_view>

namespace platform {

// The device behind a port path "\\.\" + name: a name starting with "/" as it
// stands, "COM1" to "COM256" (any case, no leading zero) /dev/ttyS0 to
// /dev/ttyS255, any other name /dev/ + name. Nothing is trimmed. A path
// without the "\\.\" prefix is taken as a name.
std::string DevicePath(std::string_view portPath);

} // namespace platform
