/*
 * Tests SysfsSerialPorts, a registry source that lists serial ports from a sysfs-like tree built
 * in a temporary directory. A tty counts when its "device" link leads to a device that has a
 * "driver" link. A tty that also has a "type" file is further required to have a type other than 0
 * or empty. Value names are the ttys' sysfs paths, in name order with numbers compared by value.
 * Each value's data is the tty name as a String. One test reads through TRegistry and checks that
 * nothing in the tree was created or removed.
 */
#include "platform/services/Registry.h"
#include "platform/services/SysfsSerialPorts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

// A directory tree shaped like sysfs: class/tty/<name> links to the tty's
// directory under devices/, whose "device" links to the device it belongs
// to; a bound device has a "driver" link into bus/.
class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The canonical path lets paths built from root compare equal to paths reached by
        // following the tree's links.
        root = QFileInfo(dir.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root).mkpath("class/tty"));
        ASSERT_TRUE(QDir(root).mkpath("bus/drivers/some"));
    }

    // NoDevice has no device link, Unbound has a device link but no driver, and Bound has both.
    enum Device { NoDevice, Unbound, Bound };

    // Returns the tty's sysfs path.
    QString addTty(const QString& name, Device device, std::optional<QByteArray> type = std::nullopt)
    {
        // Each tty is nested in its own "<name>-dev" device directory, the way sysfs nests a tty
        // under the device it belongs to.
        const QString deviceDir = root + "/devices/" + name + "-dev";
        const QString ttyDir = deviceDir + "/tty/" + name;
        EXPECT_TRUE(QDir().mkpath(ttyDir));
        if (device != NoDevice) {
            EXPECT_TRUE(QFile::link(deviceDir, ttyDir + "/device"));
        }
        if (device == Bound) {
            EXPECT_TRUE(QFile::link(root + "/bus/drivers/some", deviceDir + "/driver"));
        }
        if (type) {
            QFile file(ttyDir + "/type");
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*type);
        }
        EXPECT_TRUE(QFile::link(ttyDir, root + "/class/tty/" + name));
        return ttyDir;
    }

    // Lists every entry beneath root, links and hidden files included, sorted so that two listings
    // can be compared.
    QStringList everything() const
    {
        QStringList paths;
        QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) paths.append(it.next());
        paths.sort();
        return paths;
    }

    QTemporaryDir dir;
    QString root;
};

} // namespace

TEST_F(SysfsTree, ListsBoundDevicesAndRealUartsInNameOrder)
{
    const QString usb0 = addTty("ttyUSB0", Bound);
    addTty("ttyUSB1", Unbound);
    const QString s10 = addTty("ttyS10", Bound, "4\n");
    addTty("ttyS1", Bound, "0\n"); // a placeholder the 8250 driver registers
    const QString s2 = addTty("ttyS2", Bound, "1\n");
    const QString s0 = addTty("ttyS0", Bound, "4\n");
    // An empty type, like type 0, leaves the port out.
    addTty("ttyS3", Bound, "\n");
    const QString acm0 = addTty("ttyACM0", Bound);
    // Ttys without a device link are not listed.
    addTty("tty1", NoDevice);
    addTty("console", NoDevice);
    const QString amaDir = addTty("ttyAMA0", Bound, "83\n");

    platform::SysfsSerialPorts source(root);
    const auto names = source.ValueNames(platform::SerialCommKey);
    ASSERT_TRUE(names);
    // ttyS2 comes before ttyS10, so numbers are compared by value rather than character by
    // character.
    EXPECT_EQ(*names, (QStringList{acm0, amaDir, s0, s2, s10, usb0}));

    const QStringList typed{"ttyACM0", "ttyAMA0", "ttyS0", "ttyS2", "ttyS10", "ttyUSB0"};
    for (qsizetype i = 0; i < names->size(); ++i) {
        const auto info = source.DataInfo(platform::SerialCommKey, names->at(i));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->type, platform::RegistryDataType::String);
        // The data is the tty's name in UTF-8 followed by a NUL.
        EXPECT_EQ(source.Data(platform::SerialCommKey, names->at(i)), typed[i].toUtf8() + '\0');
    }
}

TEST_F(SysfsTree, ReadsThroughTheRegistryAndNeverCreatesAnything)
{
    const QString usb0 = addTty("ttyUSB0", Bound);
    const QString s0 = addTty("ttyS0", Bound, "4");
    const QStringList before = everything();

    platform::SysfsSerialPorts source(root);
    platform::SetRegistrySource(&source);
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(platform::SerialCommKey));
    QStringList names;
    registry.GetValueNames(names);
    ASSERT_EQ(names, (QStringList{s0, usb0}));
    EXPECT_EQ(registry.ReadString(s0), "ttyS0");

    // Unplugged after the names were listed: reads as an empty text.
    ASSERT_TRUE(QFile::remove(root + "/devices/ttyUSB0-dev/driver"));
    EXPECT_EQ(registry.ReadString(usb0), "");
    EXPECT_FALSE(registry.OpenKeyReadOnly("hardware\\DEVICEMAP\\OTHER"));
    platform::SetRegistrySource(nullptr);

    QStringList after = everything();
    // The driver link that the test removed is put back in the list, so any other difference means
    // the source created or removed something.
    after.append(root + "/devices/ttyUSB0-dev/driver");
    after.sort();
    EXPECT_EQ(after, before);
}

TEST_F(SysfsTree, NoTtyClassIsNoKey)
{
    platform::SysfsSerialPorts emptyTty(root);
    const auto names = emptyTty.ValueNames(platform::SerialCommKey);
    ASSERT_TRUE(names);
    EXPECT_TRUE(names->isEmpty());

    platform::SysfsSerialPorts noSysfs(root + "/missing");
    // A root that does not exist yields no key at all, unlike an empty class/tty, which yields an
    // empty list; the next line checks that the missing root was not created.
    EXPECT_FALSE(noSysfs.ValueNames(platform::SerialCommKey));
    EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}
