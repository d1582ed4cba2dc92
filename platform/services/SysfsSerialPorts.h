#pragma once

#include "platform/services/Registry.h"

#include <vector>

namespace platform {

// The serial-port key read from sysfs: one string value per present serial
// device, named by the device's sysfs path, holding the device name as an
// operator types it (ttyUSB0, ttyACM0, ttyS0). Ordered by that name, numbers
// compared as numbers. A tty is listed when a driver is bound to its device;
// a serial-core port (one with a "type" attribute: the 8250 family behind
// ttyS*, and the other UART drivers) only when its type is not 0, the
// "unknown" type that the 8250 driver leaves on the placeholder ports it
// registers for UARTs that did not answer the probe.
class SysfsSerialPorts final : public RegistrySource {
public:
    explicit SysfsSerialPorts(QString sysfsRoot = QStringLiteral("/sys"));

    std::optional<QStringList> ValueNames(const QString& key) override;
    std::optional<RegistryDataInfo> DataInfo(const QString& key, const QString& name) override;
    std::optional<QByteArray> Data(const QString& key, const QString& name) override;

private:
    struct Device {
        QString sysfsPath;
        QString name;
    };
    std::vector<Device> Devices() const;
    std::optional<QByteArray> Lookup(const QString& key, const QString& name) const;

    QString root_;
};

} // namespace platform
