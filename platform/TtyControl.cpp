/*
 * Translates between a DCB and the kernel's termios2 line settings through TCGETS2 and TCSETS2,
 * and wraps the other terminal ioctls the comm layer needs: exclusive use, DTR, queue counts and
 * flushing. WriteLine reads the current settings first and changes only the fields it sets, so
 * each call needs a descriptor that is already a terminal.
 */
#include "platform/TtyControl.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace platform::tty {

namespace {

bool get(int fd, termios2& line)
{
    // Succeeds only on a descriptor whose line settings can be read, which IsTerminal uses as its
    // whole test.
    return ioctl(fd, TCGETS2, &line) == 0;
}

} // namespace

bool IsTerminal(int fd)
{
    termios2 line{};
    return get(fd, line);
}

bool ReadLine(int fd, DCB& dcb)
{
    termios2 line{};
    if (!get(fd, line)) return false;
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = line.c_ospeed;
    // CSIZE holds only CS5 to CS8, so the default arm is CS8.
    switch (line.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    // CMSPAR turns PARODD from odd/even into mark/space, so PARENB|CMSPAR|PARODD reads as mark
    // parity.
    if (!(line.c_cflag & PARENB))
        dcb.Parity = NOPARITY;
    else if (line.c_cflag & CMSPAR)
        dcb.Parity = (line.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb.Parity = (line.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb.StopBits = (line.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fOutxCtsFlow = (line.c_cflag & CRTSCTS) != 0;
    return true;
}

bool WriteLine(int fd, const DCB& dcb)
{
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Indexed by dcb.Parity in the order ReadLine decodes: none, odd, even, mark, space.
    static constexpr tcflag_t parities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD, PARENB | CMSPAR};
    // Checked before the settings are read, so a bad value leaves the line untouched; a ByteSize
    // of 4 or 9 would index outside sizes.
    if (dcb.BaudRate == 0 || dcb.BaudRate > 0x7FFFFFFFu || dcb.ByteSize < 5 || dcb.ByteSize > 8 ||
        dcb.Parity > SPACEPARITY || (dcb.StopBits != ONESTOPBIT && dcb.StopBits != TWOSTOPBITS)) {
        errno = EINVAL;
        return false;
    }
    termios2 line{};
    if (!get(fd, line)) return false;

    line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // A read then waits for at least one byte, with no inter-byte timer.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;

    // CBAUD is cleared and BOTHER set so the kernel takes c_ospeed as the rate itself, e.g. 250000
    // goes in as 250000 rather than as a table code.
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
    line.c_cflag |= sizes[dcb.ByteSize - 5] | parities[dcb.Parity] | CLOCAL | CREAD | BOTHER;
    if (dcb.StopBits == TWOSTOPBITS) line.c_cflag |= CSTOPB;
    if (dcb.fOutxCtsFlow) line.c_cflag |= CRTSCTS;
    // CIBAUD left 0: the input speed follows the output speed.
    line.c_ospeed = dcb.BaudRate;
    line.c_ispeed = dcb.BaudRate;
    return ioctl(fd, TCSETS2, &line) == 0;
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

bool QueuedOutput(int fd, std::uint32_t& count)
{
    int queued = 0;
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) return false;
    count = static_cast<std::uint32_t>(queued);
    return true;
}

bool Flush(int fd, bool input, bool output)
{
    if (!input && !output) return true;
    return ioctl(fd, TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH) == 0;
}

} // namespace platform::tty
