/*
 * Opens a pseudo-terminal pair, makes both ends raw and the master non-blocking and close-on-exec,
 * records the slave's path, then closes the slave descriptor and optionally points a symbolic link
 * at that path. Later calls reach the slave only by reopening that path: PeerPresent polls the
 * master for a hang-up, DiscardUnread flushes the slave's input through a short-lived descriptor,
 * and UnreadBytes keeps one probe descriptor for FIONREAD. The destructor closes the descriptors
 * and removes the link only if it still targets the recorded slave.
 */
#include "tools/sensor-sim/PseudoTerminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace sensorsim {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    // errno is read here, so nothing may run between the failing call and Fail; PlaceLink restores
    // it for this reason.
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MakeRaw(int fd, const char* side)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        Fail(std::string("tcgetattr on the ") + side);
    // cfmakeraw turns off echo, line editing and output processing, so frame and command bytes
    // pass through unchanged.
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        Fail(std::string("tcsetattr on the ") + side);
}

std::optional<std::string> LinkTarget(const std::string& path)
{
    std::vector<char> target(4096);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    // readlink adds no terminator, hence the explicit length; a result filling the whole buffer
    // may be cut short, so it counts as unknown.
    if (length < 0 || static_cast<std::size_t>(length) == target.size())
        return std::nullopt;
    return std::string(target.data(), static_cast<std::size_t>(length));
}

void PlaceLink(const std::string& link, const std::string& target)
{
    struct stat info{};
    // lstat looks at the link itself rather than its target; a path that does not exist yet
    // passes.
    if (lstat(link.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
        throw std::runtime_error("--link: '" + link + "' exists and is not a symbolic link");
    // Made aside and renamed over, so the path never points nowhere.
    const std::string temporary = link + ".sensor-sim-" + std::to_string(getpid());
    // The temporary name carries the process id, so two simulators placing the same link do not
    // collide.
    if (symlink(target.c_str(), temporary.c_str()) != 0)
        Fail("--link: cannot create '" + link + "'");
    if (rename(temporary.c_str(), link.c_str()) != 0) {
        // Saved because unlink may overwrite errno before Fail reports it.
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        Fail("--link: cannot place '" + link + "'");
    }
}

} // namespace

PseudoTerminal::PseudoTerminal(const std::string& link)
{
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
        Fail("openpty");
    try {
        const int flags = fcntl(master_, F_GETFL);
        // Non-blocking keeps reads and writes on the master from stalling the loop; close-on-exec
        // keeps child processes from inheriting it.
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
            fcntl(master_, F_SETFD, FD_CLOEXEC) != 0)
            Fail("fcntl on the master");
        MakeRaw(slave, "slave");
        MakeRaw(master_, "master");
        const char* name = ttyname(slave);
        if (name == nullptr)
            Fail("ttyname");
        slavePath_ = name;
        // From here the simulator holds no slave descriptor.
        close(slave);
        slave = -1;
        if (!link.empty()) {
            PlaceLink(link, slavePath_);
            link_ = link;
        }
    } catch (...) {
        // The destructor does not run for a half-built object, so this cleanup closes what was
        // opened before rethrowing.
        if (slave >= 0)
            close(slave);
        close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal()
{
    if (probe_ >= 0)
        close(probe_);
    close(master_);
    // Someone may have put another link there meanwhile; leave that one.
    if (!link_.empty() && LinkTarget(link_) == slavePath_)
        unlink(link_.c_str());
}

bool PseudoTerminal::PeerPresent() const
{
    // With no slave descriptor open anywhere the master reports a hang-up.
    pollfd entry{master_, POLLIN, 0};
    // A zero timeout means this never blocks; a poll error counts as no peer.
    return poll(&entry, 1, 0) >= 0 && (entry.revents & POLLHUP) == 0;
}

void PseudoTerminal::DiscardUnread()
{
    // O_NOCTTY keeps the slave from becoming the controlling terminal; O_NONBLOCK keeps the open
    // from waiting.
    const int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    // TCIFLUSH on the slave drops the bytes the master wrote that no reader took.
    tcflush(slave, TCIFLUSH);
    close(slave);
}

std::optional<int> PseudoTerminal::UnreadBytes()
{
    // Opened on first use and kept for later calls; the destructor closes it.
    if (probe_ < 0)
        probe_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int queued = 0;
    if (probe_ < 0 || ioctl(probe_, FIONREAD, &queued) != 0)
        return std::nullopt;
    return queued;
}

} // namespace sensorsim
