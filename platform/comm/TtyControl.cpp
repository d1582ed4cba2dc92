#include "platform/comm/TtyControl.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform::tty {

namespace {

bool get(int fd, termios2& line)
{
    return ioctl(fd, TCGETS2, &line) == 0;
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
    termios2 before{};
    if (!get(fd, before)) return false;
    termios2 line = before;

    line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;

    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    line.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER;
    if (dcb.fOutxCtsFlow) line.c_cflag |= CRTSCTS;
    // CIBAUD left 0: the input speed follows the output speed.
    line.c_ospeed = dcb.BaudRate;
    line.c_ispeed = dcb.BaudRate;
    if (ioctl(fd, TCSETS2, &line) != 0) return false;

    termios2 applied{};
    if (!get(fd, applied)) return false;
    if (!SpeedTaken(dcb.BaudRate, applied.c_ospeed)) {
        ioctl(fd, TCSETS2, &before);
        errno = EINVAL;
        return false;
    }
    return true;
}

bool SpeedTaken(std::uint32_t asked, std::uint32_t reported)
{
    const std::uint64_t off = asked > reported ? asked - reported : reported - asked;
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
    if (!input && !output) return true;
    return ioctl(fd, TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH) == 0;
}

} // namespace platform::tty
