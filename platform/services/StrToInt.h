#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Integer conversion of typed numbers: leading blanks, an optional sign, then
// decimal digits within the signed 32-bit range and nothing after them.
// Hexadecimal forms after "$", "0x" or "x" (any case) are read too, as the
// classic conversion does; they take up to 32 bits and wrap into the signed
// range ("$FFFFFFFF" is -1). Anything else throws EConvertError with
// "'<text>' is not a valid integer value". The text is UTF-8.
std::int32_t StrToInt(std::string_view text);

} // namespace platform
