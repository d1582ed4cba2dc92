// Runs the built sensor-sim and talks to it through its pseudo-terminal.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so that the simulator inherits the test's environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Only a guard against hanging when something is broken; never a measure.
constexpr auto kGuard = 5s;
constexpr std::size_t kFrameSize = 8;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at zero: a deadline that has passed gives poll a timeout of 0, which returns at
    // once, instead of a negative timeout, which poll takes as no limit.
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// The simulator as a child process, its stdout (and stderr, if asked) piped.
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args, bool captureStderr = false)
    {
        int out[2];
        int err[2] = {-1, -1};
        // If a pipe fails, pid_ stays -1, so started() is false and the destructor kills nothing.
        if (pipe2(out, O_CLOEXEC) != 0 || (captureStderr && pipe2(err, O_CLOEXEC) != 0))
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe's write end. dup2 clears close-on-exec on the copy,
        // while the original O_CLOEXEC ends close at exec.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (captureStderr)
            posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        // The const_casts only satisfy posix_spawn's char* const[] parameter. The strings need to
        // live only until the call returns.
        std::vector<char*> argv{const_cast<char*>(SENSOR_SIM_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, SENSOR_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops its copy of the write end. Otherwise reads would never see end of file
        // once the child's output closes.
        close(out[1]);
        out_ = out[0];
        if (captureStderr) {
            close(err[1]);
            err_ = err[0];
        }
    }

    ~SimProcess()
    {
        // Only a child that WaitExit has not already reaped is killed and reaped, so no process
        // outlives the test.
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
        if (err_ >= 0)
            close(err_);
    }

    // The first line on stdout: the slave's path.
    std::string ReadLine()
    {
        std::string line;
        const auto deadline = Clock::now() + kGuard;
        char c = 0;
        while (Clock::now() < deadline) {
            pollfd entry{out_, POLLIN, 0};
            // Reads one byte at a time so that nothing after the newline is consumed for
            // ReadStdout. A timeout, error, end of file or the newline ends the line, and the
            // newline is dropped. An empty result means no path came in time.
            if (poll(&entry, 1, RemainingMs(deadline)) <= 0 || read(out_, &c, 1) != 1 || c == '\n')
                break;
            line += c;
        }
        return line;
    }

    std::string ReadStdout() { return ReadToEnd(out_); }
    std::string ReadStderr() { return ReadToEnd(err_); }

    void Signal(int signal) { kill(pid_, signal); }

    // The exit code once it has exited by itself within the guard; empty if
    // it is still running or was killed by a signal.
    std::optional<int> WaitExit(Clock::duration limit = kGuard)
    {
        const auto deadline = Clock::now() + limit;
        while (!status_) {
            int status = 0;
            // Polls with WNOHANG every 10 ms, so a hung child costs at most limit. With a limit of
            // 0s, it checks once and returns nullopt if the child is still running. Once reaped,
            // status_ is cached and later calls return at once.
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                status_ = status;
            else if (Clock::now() >= deadline)
                return std::nullopt;
            else
                std::this_thread::sleep_for(10ms);
        }
        // Death by a signal also gives nullopt, so an expected 0 tells a clean exit apart from a
        // kill.
        if (!WIFEXITED(*status_))
            return std::nullopt;
        return WEXITSTATUS(*status_);
    }

    // Both the spawn and the stdout pipe must have worked.
    bool started() const { return pid_ > 0 && out_ >= 0; }

private:
    static std::string ReadToEnd(int fd)
    {
        std::string text;
        char buffer[512];
        const auto deadline = Clock::now() + kGuard;
        while (Clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, RemainingMs(deadline)) <= 0)
                break;
            const ssize_t count = read(fd, buffer, sizeof buffer);
            // Returns only once the child has closed its end (read gives 0), a read fails or the
            // guard passes, so a full message is read even when it arrives in pieces.
            if (count <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(count));
        }
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::optional<int> status_;
};

// The program-under-test's side: the slave opened raw, as a port.
class Port {
public:
    // O_NOCTTY keeps the slave from becoming the test's controlling terminal.
    explicit Port(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        termios settings{};
        if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
            // Raw mode turns off echo, line buffering and byte translation, so frame bytes pass
            // unchanged both ways.
            cfmakeraw(&settings);
            tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~Port()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    bool ok() const { return fd_ >= 0; }
    bool ended() const { return ended_; }

    int Queued() const
    {
        int queued = -1;
        // If the ioctl fails, -1 is returned.
        ioctl(fd_, FIONREAD, &queued);
        return queued;
    }

    // Reads until count bytes have come, the other side hangs up, or the
    // limit passes.
    Bytes Read(std::size_t count, Clock::duration limit = kGuard)
    {
        Bytes bytes;
        const auto deadline = Clock::now() + limit;
        while (bytes.size() < count && !ended_) {
            pollfd entry{fd_, POLLIN, 0};
            if (poll(&entry, 1, RemainingMs(deadline)) <= 0)
                break;
            std::uint8_t buffer[4096];
            // Never asks for more than is still missing, so the next Read starts at the next
            // unread byte. With SIZE_MAX from EndsWithin, the buffer bounds each read.
            const ssize_t got = read(fd_, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (got <= 0) {
                // A hung-up slave reads as end of file or EIO.
                ended_ = got == 0 || errno == EIO;
                // Other errors stop only this call without marking the end. Once ended_ is set,
                // every later Read returns empty at once.
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }

    // A single byte within span fails the check, and so does a hang-up during it. The byte read is
    // consumed.
    bool SilentFor(Clock::duration span) { return Read(1, span).empty() && !ended_; }

    bool EndsWithin(Clock::duration limit)
    {
        const auto deadline = Clock::now() + limit;
        while (!ended_ && Clock::now() < deadline)
            Read(SIZE_MAX, deadline - Clock::now());
        return ended_;
    }

    // A short write is a fatal failure that returns from Write only. The calling test goes on.
    void Write(const Bytes& bytes) { ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

private:
    int fd_;
    bool ended_ = false;
};

// Every frame is 5A 5A 15 03, distance, status, check byte, back to back.
::testing::AssertionResult AreFrames(const Bytes& bytes)
{
    // For example, 12 bytes fail here, while 16 go on to two frame checks.
    if (bytes.size() % kFrameSize != 0)
        return ::testing::AssertionFailure() << bytes.size() << " bytes: not whole frames";
    for (std::size_t at = 0; at < bytes.size(); at += kFrameSize) {
        unsigned sum = 0;
        for (std::size_t i = 0; i < kFrameSize - 1; ++i)
            sum += bytes[at + i];
        if (bytes[at] != 0x5A || bytes[at + 1] != 0x5A || bytes[at + 2] != 0x15 || bytes[at + 3] != 3)
            return ::testing::AssertionFailure() << "frame at byte " << at << " has a wrong head";
        // The check byte is the low byte of the sum of the first seven. For example, 5A 5A 15 03
        // 04 D2 05 sums to 0x1A7, which gives A7.
        if ((sum & 0xFF) != bytes[at + 7])
            return ::testing::AssertionFailure() << "frame at byte " << at << " has a wrong check byte";
    }
    return ::testing::AssertionSuccess();
}

std::uint8_t StatusOf(const Bytes& frame)
{
    // at() throws on a frame shorter than seven bytes instead of reading past its end.
    return frame.at(6);
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/sensorsim-test-XXXXXX";
        // mkdtemp fills in the XXXXXX in place. On failure path_ stays empty and the destructor
        // removes nothing.
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    ~TempDir()
    {
        if (!path_.empty())
            std::filesystem::remove_all(path_);
    }
    std::string path(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace

TEST(SensorSimRun, StreamsValidFramesAndFollowsCommands)
{
    SimProcess sim({"--rate-hz", "100"});
    ASSERT_TRUE(sim.started());
    Port port(sim.ReadLine());
    ASSERT_TRUE(port.ok());

    // Asks for five whole frames; each one's status byte is then checked.
    const Bytes first = port.Read(5 * kFrameSize);
    ASSERT_EQ(first.size(), 5 * kFrameSize);
    EXPECT_TRUE(AreFrames(first));
    for (std::size_t at = 0; at < first.size(); at += kFrameSize)
        EXPECT_EQ(first[at + 6], 0x00) << "range mode 0, 55 ms, no alarm at power-on";

    port.Write({0xA5, 0x53, 0xF8, 0xA5, 0x63, 0x08});
    // Frames already under way keep the old status; the new one follows.
    int framesBefore = 0;
    Bytes frame = port.Read(kFrameSize);
    // Skips frames still carrying the old status, at most 50. A short or malformed frame also ends
    // the loop, and the assertions after it then report it.
    while (AreFrames(frame) && frame.size() == kFrameSize && StatusOf(frame) != 0x0F && framesBefore < 50) {
        ++framesBefore;
        frame = port.Read(kFrameSize);
    }
    ASSERT_EQ(frame.size(), kFrameSize);
    ASSERT_TRUE(AreFrames(frame));
    EXPECT_EQ(StatusOf(frame), 0x0F) << "long range (3), 300 ms (3)";
    const Bytes after = port.Read(5 * kFrameSize);
    ASSERT_TRUE(AreFrames(after));
    for (std::size_t at = 0; at < after.size(); at += kFrameSize)
        EXPECT_EQ(after[at + 6], 0x0F);
}

TEST(SensorSimRun, QuietStartAnswersEachQueryWithOneFrame)
{
    SimProcess sim({"--start", "quiet"});
    Port port(sim.ReadLine());
    ASSERT_TRUE(port.ok());
    // The window is a bound on silence, not a timing measure.
    EXPECT_TRUE(port.SilentFor(300ms)) << "nothing before a command";

    port.Write({0xA5, 0x15, 0xBB});
    // Differs from the valid query below only in its last byte.
    EXPECT_TRUE(port.SilentFor(300ms)) << "a query with a wrong check byte is ignored";

    for (int query = 0; query < 2; ++query) {
        SCOPED_TRACE(query);
        port.Write({0xA5, 0x15, 0xBA});
        const Bytes frame = port.Read(kFrameSize);
        ASSERT_EQ(frame.size(), kFrameSize);
        EXPECT_TRUE(AreFrames(frame));
        // Silence after the answer shows a single frame, not the start of a stream.
        EXPECT_TRUE(port.SilentFor(300ms)) << "exactly one frame per query";
    }

    port.Write({0xA5, 0x45, 0xEA});
    const Bytes streamed = port.Read(3 * kFrameSize);
    EXPECT_EQ(streamed.size(), 3 * kFrameSize) << "continuous output starts streaming";
    EXPECT_TRUE(AreFrames(streamed));
}

TEST(SensorSimRun, CountSendsExactlyThatManyFramesThenEnds)
{
    const std::size_t frames = 5000;
    SimProcess sim({"--stress", "--count", std::to_string(frames)});
    Port port(sim.ReadLine());
    ASSERT_TRUE(port.ok());

    // A reader that pauses near the end: the last frames wait in the
    // terminal when the simulator is done, and must not be dropped with it.
    Bytes bytes = port.Read((frames - 100) * kFrameSize);
    std::this_thread::sleep_for(200ms);
    const Bytes rest = port.Read(100 * kFrameSize + 1);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    EXPECT_EQ(bytes.size(), frames * kFrameSize) << "every counted frame reaches the reader";
    EXPECT_TRUE(AreFrames(bytes));
    EXPECT_TRUE(port.EndsWithin(kGuard));
    EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SensorSimRun, CountIncludesQueryAnswers)
{
    // With a quiet start, the two query answers use up the count, so the simulator must then hang
    // up and exit 0.
    SimProcess sim({"--start", "quiet", "--count", "2"});
    Port port(sim.ReadLine());
    ASSERT_TRUE(port.ok());
    for (int query = 0; query < 2; ++query) {
        port.Write({0xA5, 0x15, 0xBA});
        EXPECT_TRUE(AreFrames(port.Read(kFrameSize)));
    }
    EXPECT_TRUE(port.EndsWithin(kGuard));
    EXPECT_EQ(sim.WaitExit(), 0);
}

TEST(SensorSimRun, KeepsRunningWhileTheSlaveIsClosedAndReopened)
{
    SimProcess sim({"--rate-hz", "20"});
    const std::string path = sim.ReadLine();
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        {
            Port port(path);
            ASSERT_TRUE(port.ok());
            // A fresh open must find an empty queue: frames sent while no one held the slave are
            // not kept.
            EXPECT_EQ(port.Queued(), 0) << "nothing left over from while no one listened";
            if (session > 0)
                port.Write({0xBA});  // would complete the last session's A5 15 to a query
            const Bytes bytes = port.Read(2 * kFrameSize);
            EXPECT_EQ(bytes.size(), 2 * kFrameSize) << "still streaming";
            EXPECT_TRUE(AreFrames(bytes));
            // Sent just before the close, so this incomplete query is pending when the next
            // session reopens.
            port.Write({0xA5, 0x15});
        }
        // Closed for six frame periods.
        std::this_thread::sleep_for(300ms);
    }
    // A zero limit checks once without waiting.
    EXPECT_EQ(sim.WaitExit(0s), std::nullopt) << "still running";
}

TEST(SensorSimRun, EndsCleanlyAndRemovesItsLink)
{
    struct Case {
        const char* what;
        int signal;  // 0: let --hangup-after end it
    };
    // Both signals and the timed hang-up must end the same way: the terminal hangs up, the exit
    // code is 0 and the link is removed.
    const Case cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"--hangup-after", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir dir;
        const std::string link = dir.path("sensor");
        std::vector<std::string> args{"--link", link, "--rate-hz", "50"};
        if (c.signal == 0)
            args.insert(args.end(), {"--hangup-after", "0.3"});
        SimProcess sim(args);
        const std::string path = sim.ReadLine();
        ASSERT_FALSE(path.empty());
        // The link must point at the very slave path the simulator printed.
        EXPECT_EQ(std::filesystem::read_symlink(link), path);

        Port port(link);
        ASSERT_TRUE(port.ok());
        EXPECT_TRUE(AreFrames(port.Read(kFrameSize)));
        if (c.signal != 0)
            sim.Signal(c.signal);
        EXPECT_TRUE(port.EndsWithin(kGuard)) << "the terminal hangs up";
        EXPECT_EQ(sim.WaitExit(), 0);
        // symlink_status is used so that a link left dangling still counts as present.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    }
}

TEST(SensorSimRun, LinkReplacesAnOldLinkButNeverAFile)
{
    const TempDir dir;
    const std::string link = dir.path("sensor");
    // A dangling link at the chosen path, which the simulator must replace.
    std::filesystem::create_symlink("/nonexistent", link);
    {
        SimProcess sim({"--link", link});
        // The braces end this simulator before the second case.
        EXPECT_EQ(std::filesystem::read_symlink(link), sim.ReadLine());
    }

    const std::string file = dir.path("file");
    std::FILE* stream = std::fopen(file.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("keep", stream);
    std::fclose(stream);
    // A regular file at the link path: the simulator must print no path, name the file on stderr,
    // exit 1 and leave the file's four bytes alone.
    SimProcess sim({"--link", file}, true);
    EXPECT_EQ(sim.ReadStdout(), "");
    EXPECT_NE(sim.ReadStderr().find(file), std::string::npos);
    EXPECT_EQ(sim.WaitExit(), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(std::filesystem::file_size(file), 4u);
}

TEST(SensorSimRun, RefusesBadOptionsWithExitCodeTwo)
{
    struct Case {
        std::vector<std::string> args;
        const char* named;  // what the message must name
    };
    // Each case is one bad option or a stray argument, and the message must name it.
    const Case cases[] = {
        {{"--rate-hz", "0"}, "--rate-hz"},
        {{"--rate-hz", "fast"}, "--rate-hz"},
        {{"--rate-hz"}, "--rate-hz"},
        {{"--rate-hz", "10", "--stress"}, "--stress"},
        {{"--count", "0"}, "--count"},
        {{"--count", "-3"}, "--count"},
        {{"--count=12x"}, "--count"},
        {{"--bad-check", "100.5"}, "--bad-check"},
        {{"--bad-check", "-1"}, "--bad-check"},
        {{"--hangup-after", "0"}, "--hangup-after"},
        {{"--hangup-after", "nan"}, "--hangup-after"},
        {{"--start", "loud"}, "--start"},
        {{"--link", ""}, "--link"},
        {{"--seed", "1.5"}, "--seed"},
        {{"--speed", "9600"}, "--speed"},
        {{"extra"}, "extra"},
    };
    for (const Case& c : cases) {
        // Cases that start with the same option share this label.
        SCOPED_TRACE(c.args.front());
        SimProcess sim(c.args, true);
        // Only the spawn is checked. No path is read, because stdout must stay empty.
        ASSERT_TRUE(sim.started());
        EXPECT_EQ(sim.ReadStdout(), "") << "no terminal is opened";
        EXPECT_NE(sim.ReadStderr().find(c.named), std::string::npos);
        EXPECT_EQ(sim.WaitExit(), 2);
    }
}
