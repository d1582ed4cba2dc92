#pragma once

#include "platform/services/Registry.h"

#include <optional>
#include <vector>

// A serial-port key held in a table, for tests that need values sysfs never
// gives: other types, empty data, values that vanish or cannot be read.
struct FakeRegistryValue {
    QString name;
    platform::RegistryDataType type = platform::RegistryDataType::String;
    QByteArray data;
    bool sizeReadable = true;
    bool dataReadable = true;
};

// A string value as the registry stores it, NUL included.
inline FakeRegistryValue FakePort(const QString& name, const QString& text)
{
    return {name, platform::RegistryDataType::String, text.toUtf8() + '\0'};
}

class FakeRegistry final : public platform::RegistrySource {
public:
    // nullopt: the serial-port key does not exist.
    std::optional<std::vector<FakeRegistryValue>> serialComm = std::vector<FakeRegistryValue>{};

    std::optional<QStringList> ValueNames(const QString& key) override
    {
        if (!isSerialComm(key) || !serialComm) return std::nullopt;
        QStringList names;
        for (const auto& value : *serialComm) names.append(value.name);
        return names;
    }

    std::optional<platform::RegistryDataInfo> DataInfo(const QString& key, const QString& name) override
    {
        const auto* value = find(key, name);
        if (!value || !value->sizeReadable) return std::nullopt;
        return platform::RegistryDataInfo{value->type, static_cast<std::size_t>(value->data.size())};
    }

    std::optional<QByteArray> Data(const QString& key, const QString& name) override
    {
        const auto* value = find(key, name);
        if (!value || !value->dataReadable) return std::nullopt;
        return value->data;
    }

private:
    static bool isSerialComm(const QString& key)
    {
        return key.compare(QLatin1String(platform::SerialCommKey), Qt::CaseInsensitive) == 0;
    }

    const FakeRegistryValue* find(const QString& key, const QString& name) const
    {
        if (!isSerialComm(key) || !serialComm) return nullptr;
        for (const auto& value : *serialComm)
            if (value.name == name) return &value;
        return nullptr;
    }
};
