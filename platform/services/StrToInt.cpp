/*
 * Parses typed integers by hand: blanks and sign, then a hex prefix, then digits summed in 64 bits
 * with a range check after each. Every failure throws EConvertError through fail.
 */
#include "platform/services/StrToInt.h"

#include "platform/services/Exceptions.h"

#include <string>

namespace platform {

namespace {

[[noreturn]] void fail(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t StrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) fail(text);

    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) fail(text);
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        // Keeps the sum small: hex up to 32 bits, decimal up to 2^31 so "-2147483648" still fits.
        if (value > (hex ? 0xFFFFFFFFull : 0x80000000ull)) fail(text);
    }

    if (hex) {
        const auto bits = static_cast<std::uint32_t>(value);
        const auto wrapped = static_cast<std::int32_t>(bits);
        // Negation is done unsigned: "-$1" gives bits 0xFFFFFFFF, that is -1, with no signed
        // overflow.
        return negative ? static_cast<std::int32_t>(0u - bits) : wrapped;
    }
    // Only a negative decimal may reach 2147483648.
    if (!negative && value > 0x7FFFFFFFull) fail(text);
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                    : static_cast<std::int32_t>(value);
}

} // namespace platform
