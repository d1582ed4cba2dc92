/*
 * Reads registry-style keys from a RegistrySource, by default a SysfsSerialPorts object unless
 * SetRegistrySource installed another. TRegistry takes the source current when it is built and
 * caches a key's value names on open. It fetches each value's type, size and data on demand,
 * throwing ERegistryException for unreadable or non-string data.
 */
#include "platform/services/Registry.h"

#include "platform/services/Exceptions.h"
#include "platform/services/SysfsSerialPorts.h"

namespace platform {

namespace {

RegistrySource& sysfsSource()
{
    static SysfsSerialPorts source;
    return source;
}

RegistrySource* current = nullptr;

[[noreturn]] void raise(const char* format, const QString& name)
{
    throw ERegistryException(QString::fromLatin1(format).arg(name).toStdString());
}

} // namespace

void SetRegistrySource(RegistrySource* source)
{
    current = source;
}

RegistrySource& CurrentRegistrySource()
{
    return current ? *current : sysfsSource();
}

TRegistry::TRegistry() : source_(CurrentRegistrySource())
{
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    // Closing first means a failed open leaves no key open and no names cached.
    CloseKey();
    auto names = source_.ValueNames(key);
    if (!names) return false;
    key_ = key;
    valueNames_ = std::move(*names);
    return true;
}

void TRegistry::GetValueNames(QStringList& names) const
{
    names = valueNames_;
}

QString TRegistry::ReadString(const QString& name) const
{
    if (!key_) return {};
    const auto info = source_.DataInfo(*key_, name);
    // Absent or empty values read as an empty string without their data being fetched.
    if (!info || info->size == 0) return {};
    const auto data = source_.Data(*key_, name);
    if (!data) raise("Failed to get data for '%1'", name);
    if (info->type != RegistryDataType::String && info->type != RegistryDataType::ExpandString)
        raise("Invalid data type for '%1'", name);
    // The data ends at the first NUL byte, if any, and is decoded as UTF-8.
    const qsizetype end = data->indexOf('\0');
    return QString::fromUtf8(end < 0 ? *data : data->left(end));
}

void TRegistry::CloseKey()
{
    key_.reset();
    valueNames_.clear();
}

} // namespace platform
