/*
 * Checks how the main window builds its port list from a registry key while it is constructed, and
 * what its boxes, chart axis and PrevModeText hold afterwards. The fixture installs a FakeRegistry
 * as the registry source, and makeWindow then fills in the key's values and creates a TForm1.
 * TearDown destroys the window before it removes the source. Table cases cover ports, an empty
 * key, a missing key, and odd values, and show that a value the registry cannot return as text
 * stops the start partway through.
 */
#include "chart/TChart.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "tests/support/FakeRegistry.h"
#include "tests/support/RecordingPresenter.h"
#include "tests/support/WindowFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using platform::RegistryDataType;

namespace {

QStringList comNames()
{
    // The fixed end of the list: an empty entry and then COM1 to COM100, which makes 101 names.
    QStringList names{QString()};
    for (int n = 1; n <= 100; ++n) names << QStringLiteral("COM%1").arg(n);
    return names;
}

QStringList items(const TComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// The window is made after the test's registry is in place: the port list
// is read while the window is created.
class PortDiscovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDialogs();
        // The source must be in place before makeWindow, because TForm1's constructor reads the
        // port list.
        platform::SetRegistrySource(&registry);
        PrevModeText = QString(); // as at program start
    }

    void TearDown() override
    {
        form.reset();
        platform::SetRegistrySource(nullptr);
        presenter.shown.clear();
    }

    void makeWindow(std::optional<std::vector<FakeRegistryValue>> values)
    {
        // std::nullopt stands for a missing key, and an empty vector stands for a key that has no
        // values.
        registry.serialComm = std::move(values);
        form = std::make_unique<TForm1>();
    }

    RecordingPresenter& presenter = RecordingPresenter::instance();
    FakeRegistry registry;
    std::unique_ptr<TForm1> form;
};

struct StartCase {
    const char* what;
    std::optional<std::vector<FakeRegistryValue>> values;
    // registryEntries holds the names expected ahead of comNames(); selected is the expected
    // ItemIndex of the port box, and portText is its expected text.
    QStringList registryEntries;
    int selected;
    QString portText;
};

} // namespace

TEST_F(PortDiscovery, PortListAndStartSelections)
{
    const StartCase cases[] = {
        {"two ports, COM3 then COM1",
         std::vector{FakePort("\\Device\\Serial2", "COM3"), FakePort("\\Device\\Serial0", "COM1")},
         {"COM3", "COM1"}, 0, "COM3"},
        {"no port", std::vector<FakeRegistryValue>{}, {}, -1, ""},
        {"no key", std::nullopt, {}, -1, ""},
        {"empty value first",
         std::vector{FakeRegistryValue{"Empty", RegistryDataType::String, {}}, FakePort("/sys/usb0", "ttyUSB0")},
         {"", "ttyUSB0"}, 0, ""},
        {"vanished value and expandable string",
         std::vector{FakeRegistryValue{"Gone", RegistryDataType::String, "COM9", false},
                     FakeRegistryValue{"Exp", RegistryDataType::ExpandString, QByteArray("%P%\0x", 5)}},
         {"", "%P%"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set to "3" before each window is built, so the expected "0" proves that the start writes
        // it.
        PrevModeText = QStringLiteral("3");
        makeWindow(c.values);

        EXPECT_TRUE(presenter.shown.empty());
        // For the first case: COM3 and COM1 in registry order, then the empty entry, then COM1 to
        // COM100. The expandable string is listed as stored, up to its first null byte.
        EXPECT_EQ(items(form->ComboBox1), c.registryEntries + comNames());
        EXPECT_EQ(form->ComboBox1->ItemIndex(), c.selected);
        EXPECT_EQ(form->ComboBox1->currentText(), c.portText);

        EXPECT_FALSE(form->PortOpen);
        EXPECT_EQ(form->ComboBox2->ItemIndex(), 0);
        EXPECT_EQ(form->ComboBox2->currentText(), "9600");
        EXPECT_EQ(form->ComboBox3->ItemIndex(), 0);
        EXPECT_EQ(form->ComboBox3->currentText(), "A5 45 EA");
        // An empty panel shows that choosing the start selections did not run any change handler.
        EXPECT_EQ(form->StatusBar1->Panel().Text, QString()) << "no change handler ran";
        EXPECT_EQ(form->Chart1->BottomAxis().Minimum(), 0.0);
        EXPECT_EQ(form->Chart1->BottomAxis().Maximum(), 199.0);
        EXPECT_EQ(PrevModeText, "0");
    }
}

TEST_F(PortDiscovery, TwoPortsAreEachListedTwice)
{
    makeWindow(std::vector{FakePort("\\Device\\Serial2", "COM3"), FakePort("\\Device\\Serial0", "COM1")});
    const QStringList list = items(form->ComboBox1);
    // 2 registry names plus 101 fixed names gives 103. COM1 is at index 1 from the registry and at
    // index 3 from the fixed list, after the empty entry at index 2.
    EXPECT_EQ(list.size(), 103);
    EXPECT_EQ(list.count("COM3"), 2);
    EXPECT_EQ(list.count("COM1"), 2);
    EXPECT_EQ(list.indexOf("COM1", 2), 3);
}

// A value the registry cannot give as text ends the start at that value; the
// exception box reports it and the window opens with what was done before.
TEST_F(PortDiscovery, UnreadableValueEndsTheStartEarly)
{
    const struct {
        FakeRegistryValue bad;
        const char* message;
    } cases[] = {
        {{"\\Device\\Count", RegistryDataType::Other, QByteArray("\x02\0\0\0", 4)}, "Invalid data type for '\\Device\\Count'"},
        {{"\\Device\\Serial9", RegistryDataType::String, "COM9", true, false}, "Failed to get data for '\\Device\\Serial9'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        presenter.shown.clear();
        PrevModeText = QString();
        // The bad value sits between two good ports, so only COM3 is listed before the start
        // stops.
        makeWindow(std::vector{FakePort("\\Device\\Serial0", "COM3"), c.bad, FakePort("\\Device\\Serial1", "COM4")});

        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].kind, platform::BoxKind::Exception);
        EXPECT_EQ(presenter.shown[0].text, QString::fromUtf8(c.message));

        EXPECT_FALSE(form->PortOpen);
        EXPECT_EQ(items(form->ComboBox1), QStringList{"COM3"});
        // Nothing after the port list ran: no box has a selection, the speed box keeps 115200, and
        // PrevModeText stays null. The chart axis is still 0 to 199.
        EXPECT_EQ(form->ComboBox1->ItemIndex(), -1);
        EXPECT_EQ(form->ComboBox1->currentText(), "");
        EXPECT_EQ(form->ComboBox2->ItemIndex(), -1);
        EXPECT_EQ(form->ComboBox2->currentText(), "115200");
        EXPECT_EQ(form->ComboBox3->ItemIndex(), -1);
        EXPECT_EQ(form->ComboBox3->currentText(), "");
        EXPECT_EQ(form->Chart1->BottomAxis().Minimum(), 0.0);
        EXPECT_EQ(form->Chart1->BottomAxis().Maximum(), 199.0);
        EXPECT_EQ(PrevModeText, QString());
    }
}
