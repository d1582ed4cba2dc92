/*
 * Tests StrToInt, which turns text into a 32-bit integer or throws EConvertError. The error's
 * message quotes the text between single quotes and adds "is not a valid integer value". Each case
 * holds either the value expected or nullopt for a refusal.
 */
#include "platform/services/Exceptions.h"
#include "platform/services/StrToInt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::StrToInt;

TEST(StrToInt, ConvertsOrRefusesWithTheClassicMessage)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Leading spaces and one sign are accepted. The prefixes "$", "0x" and "x" read hex, and hex
    // up to 32 bits wraps to negative, so "$FFFFFFFF" gives -1. Trailing spaces, tabs, full-width
    // digits, a bare prefix and decimal values beyond the int32 range are refused.
    const Case cases[] = {
        {"9600", 9600},
        {"  115200", 115200},
        {"+7", 7},
        {"-42", -42},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FF", 255},
        {"0x1C200", 115200},
        {"x10", 16},
        {"-$1", -1},
        {"$FFFFFFFF", -1},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"9600 ", std::nullopt},
        {"96a0", std::nullopt},
        {"abc", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$100000000", std::nullopt},
        {"+-1", std::nullopt},
        {"\t5", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value);
            continue;
        }
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "converted";
        } catch (const platform::EConvertError& e) {
            // The message quotes the text exactly as it was passed.
            EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}
