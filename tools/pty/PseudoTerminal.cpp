/*
 * Opens a pseudo-terminal pair and plays the device on its master side. The master is made raw,
 * non-blocking and close-on-exec. The slave is either kept open or made raw and closed, and an
 * optional symbolic link to the slave path is swapped into place by renaming over it. Writes and
 * reads on the master wait with poll. discardUnread and unreadBytes reach the slave's input queue
 * by reopening its path.
 */
#include "tools/pty/PseudoTerminal.h"

#include <algorithm>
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

namespace {

// Appends strerror(errno), so it must run before anything else changes errno; PlaceLink restores
// errno for this reason.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// cfmakeraw turns off echo, line buffering and character translation, so bytes pass through
// unchanged.
void MakeRaw(int fd, const char* side)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        Fail(std::string("tcgetattr on the ") + side);
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        Fail(std::string("tcsetattr on the ") + side);
}

// ORs the extra status flags into the current ones; F_SETFD then sets FD_CLOEXEC as the only
// descriptor flag. With statusFlags 0 only close-on-exec changes.
void SetDescriptorFlags(int fd, int statusFlags, const char* side)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | statusFlags) != 0 ||
        fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        Fail(std::string("fcntl on the ") + side);
}

// readlink does not null-terminate, and a result filling all 4096 bytes may be cut short, so that
// case counts as unknown, as do a missing path and a path that is not a link.
std::optional<std::string> LinkTarget(const std::string& path)
{
    std::vector<char> target(4096);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size())
        return std::nullopt;
    return std::string(target.data(), static_cast<std::size_t>(length));
}

void PlaceLink(const std::string& link, const std::string& target)
{
    // lstat examines the link itself rather than its target; a path that does not exist passes.
    struct stat info{};
    if (lstat(link.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
        throw std::runtime_error("--link: '" + link + "' exists and is not a symbolic link");
    // Made aside and renamed over, so the path never points nowhere.
    const std::string temporary = link + ".sensor-sim-" + std::to_string(getpid());
    if (symlink(target.c_str(), temporary.c_str()) != 0)
        Fail("--link: cannot create '" + link + "'");
    // rename replaces any earlier link in one step. On failure the temporary is removed, and errno
    // is saved and restored so that Fail reports the rename error and not the unlink one.
    if (rename(temporary.c_str(), link.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        errno = error;
        Fail("--link: cannot place '" + link + "'");
    }
}

} // namespace

PseudoTerminal::PseudoTerminal(Slave slave, const std::string& link)
{
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
        Fail("openpty");
    // The destructor does not run when a constructor throws, so any failure after openpty closes
    // the descriptors here before rethrowing.
    try {
        SetDescriptorFlags(master_, O_NONBLOCK, "master");
        if (slave == Slave::Released)
            MakeRaw(slave_, "slave");
        MakeRaw(master_, "master");
        // ttyname needs the slave descriptor, so the path is read before a released slave is
        // closed.
        const char* name = ttyname(slave_);
        if (name == nullptr)
            Fail("ttyname");
        slavePath_ = name;
        if (slave == Slave::Kept) {
            SetDescriptorFlags(slave_, 0, "slave");
        } else {
            close(slave_);
            slave_ = -1;
        }
        if (!link.empty()) {
            PlaceLink(link, slavePath_);
            // link_ is set only once PlaceLink succeeds, so the destructor removes only a link
            // this object placed.
            link_ = link;
        }
    } catch (...) {
        if (slave_ >= 0)
            close(slave_);
        close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal()
{
    hangUp();
    if (slave_ >= 0)
        close(slave_);
    if (probe_ >= 0)
        close(probe_);
    // Someone may have put another link there meanwhile; leave that one.
    if (!link_.empty() && LinkTarget(link_) == slavePath_)
        unlink(link_.c_str());
}

// Partial writes advance the pointer. On EAGAIN, which means the queue is full, it waits up to 100
// ms for POLLOUT and retries; EINTR simply retries.
void PseudoTerminal::write(const void* bytes, std::size_t count)
{
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(master_, next, count);
        if (n > 0) {
            next += n;
            count -= static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
            pollfd entry{master_, POLLOUT, 0};
            poll(&entry, 1, 100);
        } else if (errno != EINTR) {
            Fail("write to the master");
        }
    }
}

// Makes a single write call, returning 0 when the queue is full or the call was interrupted, and
// throwing on any other error.
std::size_t PseudoTerminal::writeSome(const void* bytes, std::size_t count)
{
    const ssize_t n = ::write(master_, bytes, count);
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        Fail("write to the master");
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The deadline is fixed once, and each pass polls for the time left. It stops on timeout, a poll
// error or a read error other than EAGAIN or EINTR, returning what it has gathered; each read is
// capped at the bytes still wanted, so the result never exceeds count.
std::vector<std::uint8_t> PseudoTerminal::read(std::size_t count, std::chrono::milliseconds timeout)
{
    std::vector<std::uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd entry{master_, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            break;
        std::uint8_t chunk[4096];
        const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return bytes;
}

// Safe to call twice: master_ becomes -1, so the destructor's call does nothing after an explicit
// hang-up.
void PseudoTerminal::hangUp()
{
    if (master_ < 0)
        return;
    close(master_);
    master_ = -1;
}

bool PseudoTerminal::peerPresent() const
{
    // With no slave descriptor open anywhere the master reports a hang-up.
    pollfd entry{master_, POLLIN, 0};
    return poll(&entry, 1, 0) >= 0 && (entry.revents & POLLHUP) == 0;
}

// Opens a separate slave descriptor only to flush its input side, which holds what the master
// wrote and no one read; if the open fails, it returns quietly.
void PseudoTerminal::discardUnread()
{
    const int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0)
        return;
    tcflush(slave, TCIFLUSH);
    close(slave);
}

// The probe is opened on first use and kept until destruction; a failed open leaves probe_
// negative, so the next call tries again.
std::optional<int> PseudoTerminal::unreadBytes()
{
    if (probe_ < 0)
        probe_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int queued = 0;
    if (probe_ < 0 || ioctl(probe_, FIONREAD, &queued) != 0)
        return std::nullopt;
    return queued;
}
