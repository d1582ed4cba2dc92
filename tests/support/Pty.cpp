/*
 * Holds a port lock from another process. The constructor forks a child that opens the path, takes
 * an exclusive non-blocking flock, answers one byte over a pipe and then blocks reading a second
 * pipe. The constructor returns only once the child has reported the lock held, and the destructor
 * releases the child and reaps it.
 */
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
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
    // A child that dies before writing makes read return 0, which is treated like a refused lock.
    if (!answered || !held) throw std::runtime_error("the holder could not lock " + path);
}

PortHolder::~PortHolder()
{
    ::close(release_);
    // Closing the write end makes the child's read return, so the child exits and waitpid reaps
    // it.
    waitpid(child_, nullptr, 0);
}
