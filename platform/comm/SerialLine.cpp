#include "platform/comm/SerialLine.h"

#include <linux/major.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The calling process's controlling terminal, 0 when it has none. The
// kernel's tty_nr packs the minor's low byte, the major, then the minor's
// higher bits.
dev_t ControllingTerminal()
{
    std::ifstream file("/proc/self/stat");
    std::string stat;
    std::getline(file, stat);
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    unsigned long ttyNr = 0;
    if (!(fields >> state >> parent >> group >> session >> ttyNr) || ttyNr == 0) return 0;
    return makedev((ttyNr >> 8) & 0xFFF, (ttyNr & 0xFF) | ((ttyNr >> 12) & 0xFFF00));
}

// Whether the console list names the device, or cannot be read. Each line
// ends with the device's "major:minor" where the console has a terminal.
bool IsConsole(dev_t device, const std::string& consoleList)
{
    std::ifstream file(consoleList);
    if (!file) return true;
    const std::string number = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (std::string line; std::getline(file, line);) {
        const auto last = line.find_last_of(" \t");
        if (line.substr(last == std::string::npos ? 0 : last + 1) == number) return true;
    }
    return false;
}

// Whether sysfs files the character device under the tty class.
bool InTtyClass(dev_t device, const std::string& sysfsRoot)
{
    const std::string link =
        sysfsRoot + "/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)) + "/subsystem";
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    return std::string_view(target, static_cast<std::size_t>(length)).ends_with("/class/tty");
}

} // namespace

bool IsSerialLine(const struct stat& info, const std::string& sysfsRoot, const std::string& consoleList)
{
    if (!S_ISCHR(info.st_mode)) return false;
    const unsigned int deviceMajor = major(info.st_rdev);
    // /dev/tty, /dev/console, /dev/ptmx and the kernel's log terminal.
    if (deviceMajor == TTYAUX_MAJOR) return false;
    // Virtual consoles /dev/tty0 to /dev/tty63; ttyS* follow on this major.
    if (deviceMajor == TTY_MAJOR && minor(info.st_rdev) < 64) return false;
    if (deviceMajor == PTY_MASTER_MAJOR ||
        (deviceMajor >= UNIX98_PTY_MASTER_MAJOR && deviceMajor < UNIX98_PTY_MASTER_MAJOR + UNIX98_PTY_MAJOR_COUNT))
        return false;
    if (info.st_rdev == ControllingTerminal()) return false;
    // A serial line that carries the kernel's console: its speed is the
    // console's.
    if (IsConsole(info.st_rdev, consoleList)) return false;
    // Pseudo-terminal slaves have no sysfs entry.
    if (deviceMajor >= UNIX98_PTY_SLAVE_MAJOR && deviceMajor < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT)
        return true;
    return InTtyClass(info.st_rdev, sysfsRoot);
}

} // namespace platform
