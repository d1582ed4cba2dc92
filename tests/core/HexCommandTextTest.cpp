/*
 * Checks how command text typed by the operator becomes bytes. HexCommandBytes takes ASCII hex
 * digits only, pairs them within each unbroken run, and treats every other character as a
 * separator. HexDigitValue and HexToByte are checked for single digits and pairs. The last test
 * runs every CommandPresets entry through HexCommandBytes and checks the shape of the command it
 * gives.
 */
#include "core/CommandPresets.h"
#include "core/HexCommandText.h"

#include <QString>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TextCase {
    const char* what;
    QString text;
    QByteArray bytes;
};

TEST(HexCommandText, GivesTheBytesOfTheRule)
{
    // Traced rules: "ABC" gives AB, then the lone C as 0C. In "A-5" the hyphen splits the run,
    // giving 0A 05. In "0xA5" the x ends the run "0", giving 00, then A5. A Chinese character
    // separates like a space, so "E测A" gives 0E 0A. The 5121- and 6000-byte rows show that no
    // length cap is applied.
    const TextCase cases[] = {
        {"preset", u"A5 45 EA"_s, QByteArray::fromHex("A545EA")},
        {"lower case", u"a5 45 ea"_s, QByteArray::fromHex("A545EA")},
        {"no separators", u"A545EA"_s, QByteArray::fromHex("A545EA")},
        {"commas", u"A5,45,EA"_s, QByteArray::fromHex("A545EA")},
        {"hyphens", u"A5-45-EA"_s, QByteArray::fromHex("A545EA")},
        {"tabs", u"A5\t45\tEA"_s, QByteArray::fromHex("A545EA")},
        {"several spaces", u"  A5   45  EA"_s, QByteArray::fromHex("A545EA")},
        {"odd run", u"ABC"_s, QByteArray::fromHex("AB0C")},
        {"lone digit in the middle", u"A5 4 EA"_s, QByteArray::fromHex("A504EA")},
        {"run of five", u"12345"_s, QByteArray::fromHex("123405")},
        {"digits divided", u"A-5"_s, QByteArray::fromHex("0A05")},
        {"0x prefix", u"0xA5"_s, QByteArray::fromHex("00A5")},
        {"trailing space", u"A5 45 EA "_s, QByteArray::fromHex("A545EA")},
        {"trailing line break", u"A5 45 EA\r\n"_s, QByteArray::fromHex("A545EA")},
        {"lone digit at the end", u"A5 4"_s, QByteArray::fromHex("A504")},
        {"only blanks", u"   "_s, {}},
        {"punctuation", u",.;:-"_s, {}},
        {"letters beyond F", u"GHZ xyz"_s, {}},
        {"Chinese only", u"发送数据"_s, {}},
        {"Chinese between digits", u"A5测45试E测A"_s, QByteArray::fromHex("A5450E0A")},
        // In code page 936 these end in the bytes of "A", "B" and "C".
        {"double-byte characters are no digits", u"丄5丅丆"_s, QByteArray::fromHex("05")},
        {"full-width digits are no digits", u"Ａ５ ４５"_s, {}},
        {"largest command", u"A5"_s.repeated(5121), QByteArray(5121, '\xA5')},
        {"odd largest command", u"1"_s.repeated(10241), QByteArray(5120, '\x11') + QByteArray(1, '\x01')},
        {"beyond the command area", u"5A"_s.repeated(6000), QByteArray(6000, '\x5A')},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the hex strings makes a failure print readable bytes.
        EXPECT_EQ(HexCommandBytes(c.text).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
    }
}

TEST(HexCommandText, DigitAndByteValues)
{
    const QString digits = u"0123456789ABCDEFabcdef"_s;
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (qsizetype i = 0; i < digits.size(); ++i) EXPECT_EQ(HexDigitValue(digits[i]), values[i]) << i;
    // A space gets -2, apart from the -1 of every other non-digit, including tab, NUL, CJK
    // characters and full-width digits.
    EXPECT_EQ(HexDigitValue(u' '), -2);
    for (const QChar c : u"Gg\tx-/:@`\0测５"_s) EXPECT_EQ(HexDigitValue(c), -1) << int(c.unicode());

    EXPECT_EQ(HexToByte(u"A5"), 0xA5);
    EXPECT_EQ(HexToByte(u"fF"), 0xFF);
    EXPECT_EQ(HexToByte(u"00"), 0);
    EXPECT_EQ(HexToByte(u"07"), 7);
    // A single digit is accepted as a whole byte, but three digits are rejected.
    EXPECT_EQ(HexToByte(u"7"), 7);
    // A lone space yields the separator code -2 rather than a byte.
    EXPECT_EQ(HexToByte(u" "), -2);
    EXPECT_EQ(HexToByte(u""), -1);
    EXPECT_EQ(HexToByte(u"ABC"), -1);
    EXPECT_EQ(HexToByte(u"G1"), -1);
    EXPECT_EQ(HexToByte(u"1G"), -1);
    EXPECT_EQ(HexToByte(u"x"), -1);
}

TEST(CommandPresets, EachTextIsAWellFormedSensorCommand)
{
    for (const CommandPreset& preset : CommandPresets) {
        // The preset text is converted with its explicit length, without relying on a terminator.
        const QByteArray bytes = HexCommandBytes(QString::fromUtf8(preset.Text.data(), qsizetype(preset.Text.size())));
        SCOPED_TRACE(std::string(preset.Text));
        // Every preset is 3 or 4 bytes and starts with A5. The last byte is the low byte of the
        // sum of the others: A5+45 = EA, and A5+A5+32 = 0x17C gives 7C.
        ASSERT_TRUE(bytes.size() == 3 || bytes.size() == 4);
        EXPECT_EQ(std::uint8_t(bytes[0]), 0xA5);
        EXPECT_EQ(bytes.size() == 4, std::uint8_t(bytes[1]) == 0xA5) << "only the alarm threshold has a value byte";
        std::uint8_t sum = 0;
        for (qsizetype i = 0; i + 1 < bytes.size(); ++i) sum = std::uint8_t(sum + std::uint8_t(bytes[i]));
        EXPECT_EQ(std::uint8_t(bytes.back()), sum);
    }
}

} // namespace
