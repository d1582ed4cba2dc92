#include "platform/comm/PortPath.h"

#include <charconv>

namespace platform {

namespace {

bool isComPrefix(std::string_view name)
{
    return name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
           (name[2] == 'M' || name[2] == 'm');
}

// 1 to 256 for "COM1" to "COM256", else 0.
int comNumber(std::string_view name)
{
    if (!isComPrefix(name)) return 0;
    const std::string_view digits = name.substr(3);
    // A leading zero is refused, so COM01 falls through to /dev/COM01.
    if (digits.front() == '0') return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Trailing characters or a number outside 1 to 256 give 0; COM1x parses 1 but stops early.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 256) return 0;
    return number;
}

} // namespace

std::string DevicePath(std::string_view portPath)
{
    constexpr std::string_view prefix = R"(\\.\)";
    std::string_view name = portPath;
    if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
    if (name.starts_with('/')) return std::string(name);
    // COM names count from 1 and ttyS from 0, so COM3 becomes /dev/ttyS2.
    if (const int number = comNumber(name)) return "/dev/ttyS" + std::to_string(number - 1);
    return "/dev/" + std::string(name);
}

} // namespace platform
