/*
 * Presents sysfs ttys as the serial-port key. Devices lists class/tty under the root, keeps ttys
 * with a bound driver and a UART, and resolves each to its canonical path. It then sorts them by
 * name. ValueNames returns those paths; DataInfo and Data find one by path and return its name.
 * Every call rescans sysfs.
 */
#include "platform/services/SysfsSerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

bool isSerialCommKey(const QString& key)
{
    return key.compare(QLatin1String(SerialCommKey), Qt::CaseInsensitive) == 0;
}

// A serial-core port of unknown type has no UART behind it; a tty without
// the attribute is no serial-core port and is taken as it is.
bool uartPresent(const QString& ttyPath)
{
    QFile type(ttyPath + QStringLiteral("/type"));
    if (!type.exists()) return true;
    if (!type.open(QIODevice::ReadOnly)) return false;
    bool ok = false;
    // Base 0 takes decimal or 0x-prefixed text; text that is not a number also drops the port.
    const int value = type.readAll().trimmed().toInt(&ok, 0);
    return ok && value != 0;
}

// "ttyS2" before "ttyS10": the trailing numbers compare as numbers.
bool nameLess(const QString& a, const QString& b)
{
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit()) --digits;
        // Leading zeros go, so that digit count orders numbers: "ttyS07" yields "7".
        QStringView number = QStringView(name).mid(digits);
        while (number.size() > 1 && number.front() == u'0') number = number.mid(1);
        return std::pair{QStringView(name).left(digits), number};
    };
    const auto [prefixA, numberA] = split(a);
    const auto [prefixB, numberB] = split(b);
    if (const int byPrefix = prefixA.compare(prefixB); byPrefix != 0) return byPrefix < 0;
    if (numberA.size() != numberB.size()) return numberA.size() < numberB.size();
    if (const int byNumber = numberA.compare(numberB); byNumber != 0) return byNumber < 0;
    // "ttyS07" against "ttyS7" ties above, so plain comparison keeps the order strict.
    return a < b;
}

} // namespace

SysfsSerialPorts::SysfsSerialPorts(QString sysfsRoot) : root_(std::move(sysfsRoot))
{
}

std::vector<SysfsSerialPorts::Device> SysfsSerialPorts::Devices() const
{
    const QDir ttyClass(root_ + QStringLiteral("/class/tty"));
    std::vector<Device> devices;
    for (const QString& entry : ttyClass.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString path = ttyClass.filePath(entry);
        if (!QFileInfo::exists(path + QStringLiteral("/device/driver")) || !uartPresent(path)) continue;
        // Resolves the class link to the device's own path; this is empty if the entry vanished
        // meanwhile.
        const QString sysfsPath = QFileInfo(path).canonicalFilePath();
        if (sysfsPath.isEmpty()) continue;
        // sysfs writes the "/" of a name in a /dev subdirectory as "!".
        devices.push_back({sysfsPath, QString(entry).replace(u'!', u'/')});
    }
    std::sort(devices.begin(), devices.end(),
              [](const Device& a, const Device& b) { return nameLess(a.name, b.name); });
    return devices;
}

std::optional<QByteArray> SysfsSerialPorts::Lookup(const QString& key, const QString& name) const
{
    if (!isSerialCommKey(key)) return std::nullopt;
    for (const Device& device : Devices())
        if (device.sysfsPath == name) return device.name.toUtf8() + '\0';
    return std::nullopt;
}

std::optional<QStringList> SysfsSerialPorts::ValueNames(const QString& key)
{
    // A missing tty class directory means no such key, not an empty one.
    if (!isSerialCommKey(key) || !QFileInfo(root_ + QStringLiteral("/class/tty")).isDir()) return std::nullopt;
    QStringList names;
    for (const Device& device : Devices()) names.append(device.sysfsPath);
    return names;
}

std::optional<RegistryDataInfo> SysfsSerialPorts::DataInfo(const QString& key, const QString& name)
{
    const auto data = Lookup(key, name);
    if (!data) return std::nullopt;
    return RegistryDataInfo{RegistryDataType::String, static_cast<std::size_t>(data->size())};
}

std::optional<QByteArray> SysfsSerialPorts::Data(const QString& key, const QString& name)
{
    return Lookup(key, name);
}

} // namespace platform
