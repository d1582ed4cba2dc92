/*
 * Tests TRegistry reading through a registry source that SetRegistrySource swaps in. The fixture
 * installs a FakeRegistry for each test and removes it afterwards. Each case puts one value under
 * the serial-comm key, lists its name, and reads it as text. It then expects either that text or
 * an ERegistryException with a set message. Other tests cover a missing key, key names that differ
 * only in case, and closing the key.
 */
#include "platform/services/Exceptions.h"
#include "platform/services/Registry.h"
#include "tests/support/FakeRegistry.h"

#include <gtest/gtest.h>

using platform::RegistryDataType;

namespace {

class RegistryRead : public ::testing::Test {
protected:
    void SetUp() override { platform::SetRegistrySource(&fake); }
    void TearDown() override { platform::SetRegistrySource(nullptr); }

    // serialComm holds the values of the serial-comm key; when it is reset the key does not exist.
    FakeRegistry fake;
};

// Only one of text and error applies: a non-null error means ReadString must throw.
struct ReadCase {
    const char* what;
    FakeRegistryValue value;
    QString text;          // the text read, when it reads
    const char* error;     // the error's message, when it throws
};

} // namespace

TEST_F(RegistryRead, ValueDataAsText)
{
    // The explicit size 9 keeps the bytes after the NUL, which the constructor that takes only a C
    // string would drop.
    const QByteArray withNul("COM7\0junk", 9);
    // Text ends at the first NUL, and empty data of any type reads as empty. Data of another type
    // throws. A value whose size cannot be read reads as empty, while one whose data fails after
    // its size is known throws.
    const ReadCase cases[] = {
        {"string up to its NUL", {"A", RegistryDataType::String, withNul}, "COM7", nullptr},
        {"string without NUL", {"B", RegistryDataType::String, "ttyUSB0"}, "ttyUSB0", nullptr},
        {"expandable string, not expanded", {"C", RegistryDataType::ExpandString, QByteArray("%PORT%\0", 7)},
         "%PORT%", nullptr},
        {"UTF-8 text", FakePort("D", QString::fromUtf8("串口1")), QString::fromUtf8("串口1"), nullptr},
        {"empty data of a string", {"E", RegistryDataType::String, {}}, "", nullptr},
        {"empty data of another type", {"F", RegistryDataType::Other, {}}, "", nullptr},
        {"data that starts with NUL", {"G", RegistryDataType::String, QByteArray("\0x", 2)}, "", nullptr},
        {"size unreadable: vanished", {"H", RegistryDataType::Other, "\x01", false, true}, "", nullptr},
        {"another type with data", {"I", RegistryDataType::Other, "\x03\0\0\0"}, "",
         "Invalid data type for 'I'"},
        {"data unreadable once its size is known", {"J", RegistryDataType::String, "COM1", true, false}, "",
         "Failed to get data for 'J'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the key's values, and a fresh TRegistry opens the key, so nothing
        // carries over from the previous case.
        fake.serialComm = std::vector{c.value};
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(platform::SerialCommKey));
        QStringList names;
        registry.GetValueNames(names);
        ASSERT_EQ(names, QStringList{c.value.name});
        if (c.error) {
            try {
                registry.ReadString(names[0]);
                ADD_FAILURE() << "no error";
            } catch (const platform::ERegistryException& error) {
                EXPECT_STREQ(error.what(), c.error);
            }
        } else {
            EXPECT_EQ(registry.ReadString(names[0]), c.text);
        }
    }
}

TEST_F(RegistryRead, MissingKeyOpensNothingAndListsNoValue)
{
    fake.serialComm.reset();
    platform::TRegistry registry;
    EXPECT_FALSE(registry.OpenKeyReadOnly(platform::SerialCommKey));
    // The list starts non-empty to show that GetValueNames empties it rather than only appending.
    QStringList names{"stale"};
    registry.GetValueNames(names);
    EXPECT_TRUE(names.isEmpty());
}

TEST_F(RegistryRead, KeysMatchWithoutRegardToCaseAndClosingForgetsTheValues)
{
    fake.serialComm = std::vector{FakePort("\\Device\\Serial0", "COM1")};
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("HARDWARE\\DeviceMap\\SerialComm"));
    EXPECT_EQ(registry.ReadString("\\Device\\Serial0"), "COM1");
    // A shorter path, here only the key's parent, is a different key and does not open.
    EXPECT_FALSE(registry.OpenKeyReadOnly("hardware\\DEVICEMAP"));
    registry.CloseKey();
    QStringList names;
    registry.GetValueNames(names);
    EXPECT_TRUE(names.isEmpty());
}
