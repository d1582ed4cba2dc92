#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace platform {

// The key, under HKEY_LOCAL_MACHINE, whose values name the serial ports.
inline constexpr char SerialCommKey[] = "hardware\\DEVICEMAP\\SERIALCOMM";

enum class RegistryDataType { String, ExpandString, Other };

struct RegistryDataInfo {
    RegistryDataType type = RegistryDataType::String;
    std::size_t size = 0; // bytes
};

// Where the registry's keys and values come from: read only, never creates
// anything. Keys are paths under HKEY_LOCAL_MACHINE, matched without regard
// to case. Production reads sysfs; tests install a table of their own.
class RegistrySource {
public:
    virtual ~RegistrySource() = default;
    // The key's value names in enumeration order; nullopt: no such key.
    virtual std::optional<QStringList> ValueNames(const QString& key) = 0;
    // nullopt: the value's size cannot be read (it is gone).
    virtual std::optional<RegistryDataInfo> DataInfo(const QString& key, const QString& name) = 0;
    // The data as stored (a text as UTF-8); nullopt: it cannot be read.
    virtual std::optional<QByteArray> Data(const QString& key, const QString& name) = 0;
};

// The source that TRegistry objects made from now on read; nullptr restores
// the sysfs source. Install a test's source before the main window is made.
void SetRegistrySource(RegistrySource* source);
RegistrySource& CurrentRegistrySource();

// A registry object on HKEY_LOCAL_MACHINE, for reading only.
class TRegistry {
public:
    TRegistry();

    // Opens an existing key; never creates one. False when there is none.
    bool OpenKeyReadOnly(const QString& key);
    // The open key's value names; none when no key is open.
    void GetValueNames(QStringList& names) const;
    // A value's data as text: empty for empty or vanished data, a string or
    // expandable string up to its first NUL (not expanded). Any other type
    // throws ERegistryException "Invalid data type for '<name>'", data that
    // cannot be read "Failed to get data for '<name>'".
    QString ReadString(const QString& name) const;
    void CloseKey();

private:
    RegistrySource& source_;
    std::optional<QString> key_;
    QStringList valueNames_;
};

} // namespace platform
