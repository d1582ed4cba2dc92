#include "tests/support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

[[noreturn]] void failed(const char* what)
{
    throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

} // namespace

Pty::Pty()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) failed("openpty");
    slavePath_ = name;
    termios raw{};
    tcgetattr(master_, &raw);
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty()
{
    hangUp();
    if (slave_ >= 0) ::close(slave_);
}

void Pty::write(const void* bytes, std::size_t count)
{
    const auto* next = static_cast<const std::uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(master_, next, count);
        if (n > 0) {
            next += n;
            count -= static_cast<std::size_t>(n);
        } else if (errno == EAGAIN) {
            pollfd fd{master_, POLLOUT, 0};
            ::poll(&fd, 1, 100);
        } else if (errno != EINTR) {
            failed("write to pty");
        }
    }
}

std::size_t Pty::writeSome(const void* bytes, std::size_t count)
{
    const ssize_t n = ::write(master_, bytes, count);
    if (n < 0 && errno != EAGAIN && errno != EINTR) failed("write to pty");
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::vector<std::uint8_t> Pty::read(std::size_t count, std::chrono::milliseconds timeout)
{
    std::vector<std::uint8_t> bytes;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd fd{master_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t chunk[4096];
        const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return bytes;
}

void Pty::hangUp()
{
    if (master_ < 0) return;
    ::close(master_);
    master_ = -1;
}

PortHolder::PortHolder(const std::string& path)
{
    int ready[2], release[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) failed("pipe");
    child_ = fork();
    if (child_ < 0) failed("fork");
    if (child_ == 0) {
        // Only async-signal-safe calls from here on. Drop the parent's
        // descriptors (a pty master among them) but the two pipe ends.
        const int keep[] = {std::min(ready[1], release[0]), std::max(ready[1], release[0])};
        close_range(3, keep[0] - 1, 0);
        close_range(keep[0] + 1, keep[1] - 1, 0);
        close_range(keep[1] + 1, ~0u, 0);
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char held = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 1 : 0;
        [[maybe_unused]] auto written = ::write(ready[1], &held, 1);
        char ignored;
        [[maybe_unused]] auto read = ::read(release[0], &ignored, 1);
        _exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 0;
    const bool answered = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (!answered || !held) throw std::runtime_error("the holder could not lock " + path);
}

PortHolder::~PortHolder()
{
    ::close(release_);
    waitpid(child_, nullptr, 0);
}
