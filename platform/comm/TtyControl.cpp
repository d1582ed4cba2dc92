/*
 * Reads and sets a Linux terminal's line through termios2 ioctls for the comm layer. WriteLine
 * applies a raw 8N1 setting and reads it back. Using SpeedTaken and the base rate from baseRate,
 * it puts the old setting back when the driver runs at another speed. The other calls are single
 * ioctls.
 */
#include "platform/comm/TtyControl.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

namespace platform::tty {

namespace {

bool get(int fd, termios2& line)
{
    return ioctl(fd, TCGETS2, &line) == 0;
}

// The UART's rate at divisor 1 where the driver tells it, else 0.
std::uint32_t baseRate(int fd)
{
    serial_struct info{};
    // Pseudo-terminals and drivers without this information give 0, and SpeedTaken then judges by
    // the reported speed alone.
    if (ioctl(fd, TIOCGSERIAL, &info) != 0 || info.baud_base <= 0) return 0;
    return static_cast<std::uint32_t>(info.baud_base);
}

} // namespace

bool ReadLine(int fd, DCB& dcb)
{
    termios2 line{};
    if (!get(fd, line)) return false;
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = line.c_ospeed;
    dcb.fOutxCtsFlow = (line.c_cflag & CRTSCTS) != 0;
    return true;
}

bool WriteLine(int fd, const DCB& dcb)
{
    if (dcb.BaudRate == 0 || dcb.BaudRate > 0x7FFFFFFFu || dcb.ByteSize != 8 || dcb.Parity != NOPARITY ||
        dcb.StopBits != ONESTOPBIT) {
        errno = EINVAL;
        return false;
    }
    // The line as found is kept so that a speed the driver refuses can be put back.
    termios2 before{};
    if (!get(fd, before)) return false;
    termios2 line = before;

    line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;

    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    // BOTHER lets c_ospeed and c_ispeed carry any rate instead of a fixed speed code; CLOCAL
    // ignores the modem status lines and CREAD turns the receiver on.
    line.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER;
    if (dcb.fOutxCtsFlow) line.c_cflag |= CRTSCTS;
    // CIBAUD left 0: the input speed follows the output speed.
    line.c_ospeed = dcb.BaudRate;
    line.c_ispeed = dcb.BaudRate;
    if (ioctl(fd, TCSETS2, &line) != 0) return false;

    termios2 applied{};
    if (!get(fd, applied)) return false;
    if (!SpeedTaken(dcb.BaudRate, applied.c_ospeed, baseRate(fd))) {
        // errno is set after this restore so the restoring ioctl cannot overwrite it.
        ioctl(fd, TCSETS2, &before);
        errno = EINVAL;
        return false;
    }
    return true;
}

bool SpeedTaken(std::uint32_t asked, std::uint32_t reported, std::uint32_t baseRate)
{
    // Example: with base 115200 and 100000 asked and reported, the divisor is (230400 + 100000) /
    // 200000 = 1, so the line runs at 115200. That is 15200 off, and 15200 * 50 > 100000 fails.
    // Asking 57600 gives divisor 2 and exactly 57600.
    std::uint64_t runs = reported;
    if (baseRate > 0 && reported > 0) {
        // The nearest divisor, as the driver rounds it; a rate beyond the
        // clock still gets divisor 1.
        const std::uint64_t divisor =
            std::max<std::uint64_t>(1, (2 * std::uint64_t{baseRate} + reported) / (2 * std::uint64_t{reported}));
        runs = baseRate / divisor;
    }
    const std::uint64_t off = asked > runs ? asked - runs : runs - asked;
    return off * 50 <= asked;
}

bool SetExclusive(int fd, bool exclusive)
{
    return ioctl(fd, exclusive ? TIOCEXCL : TIOCNXCL) == 0;
}

bool RaiseDtr(int fd)
{
    const int lines = TIOCM_DTR;
    return ioctl(fd, TIOCMBIS, &lines) == 0;
}

bool QueuedInput(int fd, std::uint32_t& count)
{
    int queued = 0;
    if (ioctl(fd, FIONREAD, &queued) != 0) return false;
    count = static_cast<std::uint32_t>(queued);
    return true;
}

bool Flush(int fd, bool input, bool output)
{
    // Asking for neither queue succeeds without touching the terminal.
    if (!input && !output) return true;
    return ioctl(fd, TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH) == 0;
}

} // namespace platform::tty
