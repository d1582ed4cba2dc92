#include "platform/comm/CommNotifyEvent.h"
#include "platform/comm/PortPath.h"
#include "platform/comm/PosixSystemApi.h"
#include "platform/comm/SerialLine.h"
#include "platform/comm/SystemApi.h"
#include "platform/comm/TtyControl.h"
#include "tests/support/Pty.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <numeric>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

std::string portPath(const std::string& name)
{
    return R"(\\.\)" + name;
}

// The longest any wait of these tests may take: a wait that does not end
// fails the test instead of hanging it.
constexpr std::uint32_t LimitMs = 10000;

// The line settings the serial link applies.
void Set8N1(DCB& dcb, std::uint32_t speed)
{
    dcb.BaudRate = speed;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
}

// Opens and configures a pty slave as the serial link does.
class OpenPort : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    // Kept apart from SetUp so that a test that closed the port can reopen it the same way. A
    // failed assert returns only from open, so a caller in a test body wraps it in
    // ASSERT_NO_FATAL_FAILURE.
    void open()
    {
        port = Sys().CreateFileA(portPath(pty.slavePath()).c_str());
        ASSERT_NE(port, nullptr) << Sys().GetLastError();
        COMMTIMEOUTS timeouts;
        // The interval timeout is set to MAXDWORD so that reads return at once with whatever is
        // queued, which ReadReturnsAtOnceWithWhatIsQueued and readAll rely on.
        timeouts.ReadIntervalTimeout = MAXDWORD;
        ASSERT_TRUE(Sys().SetCommTimeouts(port, timeouts));
        DCB dcb;
        ASSERT_TRUE(Sys().GetCommState(port, dcb));
        Set8N1(dcb, 9600);
        ASSERT_TRUE(Sys().SetCommState(port, dcb));
        ASSERT_TRUE(Sys().SetCommMask(port, EV_RXCHAR));
    }
    void TearDown() override
    {
        // port is null when open failed or when a test closed it and cleared it, so the handle is
        // not closed twice.
        if (port) Sys().CloseHandle(port);
    }

    // Returns how many received bytes wait unread, taken from cbInQue of the COMSTAT that
    // ClearCommError fills; a failed call is recorded as a test failure.
    std::uint32_t queued()
    {
        COMSTAT status;
        EXPECT_TRUE(Sys().ClearCommError(port, nullptr, &status));
        return status.cbInQue;
    }

    // Waits until the port has count bytes queued.
    void awaitQueued(std::uint32_t count)
    {
        // Polls every 50 microseconds for up to five seconds, then asserts the exact count, so
        // more bytes than expected fail as well as fewer.
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (queued() < count && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50us);
        ASSERT_EQ(queued(), count);
    }

    std::vector<std::uint8_t> readAll()
    {
        // Asks for up to 65536 bytes; because reads return at once, this drains what is queued,
        // and the vector is cut to the count ReadFile reports, which is zero on an empty queue.
        std::vector<std::uint8_t> bytes(65536);
        std::uint32_t got = 0;
        OVERLAPPED record;
        EXPECT_TRUE(Sys().ReadFile(port, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &got, &record));
        bytes.resize(got);
        return bytes;
    }

    // A comm-event wait on another thread, as the watcher makes it.
    struct Wait {
        bool ok = false;
        // Starts at 0xFFFF so a test can see that WaitCommEvent wrote the mask: an ended wait
        // leaves EV_RXCHAR or 0 in it.
        std::uint32_t mask = 0xFFFF;
        std::uint32_t error = 0;
    };
    std::future<Wait> startWait()
    {
        // Runs on its own thread. A start that reports ERROR_IO_PENDING is finished by
        // GetOverlappedResult bounded by LimitMs, and the error code of any failure is kept for
        // the test to compare after get().
        return std::async(std::launch::async, [this] {
            Wait wait;
            OVERLAPPED record;
            wait.ok = Sys().WaitCommEvent(port, wait.mask, &record);
            if (!wait.ok && Sys().GetLastError() == ERROR_IO_PENDING) {
                std::uint32_t unused;
                wait.ok = Sys().GetOverlappedResult(port, &record, &unused, LimitMs);
            }
            if (!wait.ok) wait.error = Sys().GetLastError();
            return wait;
        });
    }

    Pty pty;
    PortHandle port = nullptr;
};

// The judgement on what path names now; a path that names nothing is no line.
bool NamesSerialLine(const std::string& path)
{
    // stat follows links, so a link to a pty is judged by the pty itself; a name that stat cannot
    // resolve counts as no serial line.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && IsSerialLine(info);
}

// The devices of the consoles that /proc/consoles lists, by their names.
std::vector<std::string> ConsoleDevices()
{
    std::vector<std::string> devices;
    std::ifstream list("/proc/consoles");
    // Each line is read as a first word, the device name, and the rest of the line, which is
    // dropped; a missing /proc/consoles gives an empty list.
    for (std::string name, rest; list >> name && std::getline(list, rest);) devices.push_back("/dev/" + name);
    return devices;
}

// Reads the slave's termios as the other end of the line sees it, so tests can check what
// SetCommState applied; a failed tcgetattr leaves the value zeroed.
termios slaveSettings(const Pty& pty)
{
    termios line{};
    tcgetattr(pty.slave(), &line);
    return line;
}

} // namespace

// Only COM followed by a decimal 1 to 256, with no leading zero or sign and in any letter case,
// maps to /dev/ttyS one lower: COM3 gives ttyS2 and COM256 gives ttyS255. Any other name goes
// under /dev/ as it stands, with spaces kept. An absolute path stays itself, and the prefix is
// optional.
TEST(PortPath, MapsNamesToDevices)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(\\.\COM1)", "/dev/ttyS0"},
        {R"(\\.\com3)", "/dev/ttyS2"},
        {R"(\\.\CoM256)", "/dev/ttyS255"},
        {R"(\\.\COM257)", "/dev/COM257"},
        {R"(\\.\COM0)", "/dev/COM0"},
        {R"(\\.\COM01)", "/dev/COM01"},
        {R"(\\.\COM+1)", "/dev/COM+1"},
        {R"(\\.\COM)", "/dev/COM"},
        {R"(\\.\ttyUSB0)", "/dev/ttyUSB0"},
        {R"(\\.\ttyUSB0 )", "/dev/ttyUSB0 "},
        {R"(\\.\ COM1)", "/dev/ COM1"},
        {R"(\\.\/dev/pts/3)", "/dev/pts/3"},
        {R"(\\.\)", "/dev/"},
        {"ttyACM0", "/dev/ttyACM0"},
    };
    for (const auto& [path, device] : cases) EXPECT_EQ(DevicePath(path), device) << path;
}

// A port held open refuses a second open with ERROR_ACCESS_DENIED, and closing it frees the name
// for the next open.
TEST(CommOpen, OpensAPseudoTerminalExclusively)
{
    Pty pty;
    const std::string path = portPath(pty.slavePath());
    PortHandle port = Sys().CreateFileA(path.c_str());
    ASSERT_NE(port, nullptr);

    EXPECT_EQ(Sys().CreateFileA(path.c_str()), nullptr) << "a second open of a port in use";
    EXPECT_EQ(Sys().GetLastError(), ERROR_ACCESS_DENIED);

    ASSERT_TRUE(Sys().CloseHandle(port));
    port = Sys().CreateFileA(path.c_str());
    ASSERT_NE(port, nullptr) << "a closed port opens again";
    Sys().CloseHandle(port);
}

// PortHolder keeps the slave open in another process for the length of its scope. While it lives
// the open is refused as access denied; after it ends the port opens again.
TEST(CommOpen, RefusesAPortThatAnotherProcessHolds)
{
    Pty pty;
    {
        PortHolder holder(pty.slavePath());
        EXPECT_EQ(Sys().CreateFileA(portPath(pty.slavePath()).c_str()), nullptr);
        EXPECT_EQ(Sys().GetLastError(), ERROR_ACCESS_DENIED);
    }
    PortHandle port = Sys().CreateFileA(portPath(pty.slavePath()).c_str());
    EXPECT_NE(port, nullptr) << "free again once the other process let go";
    if (port) Sys().CloseHandle(port);
}

// Everything but a serial line is refused as missing, without being opened:
// a FIFO nobody opened has no reader, files keep their size, nothing is made.
// So are names that cannot name one: too long, or a loop of links.
TEST(CommOpen, OpensOnlySerialLines)
{
    Pty pty;
    // A directory named by process id keeps parallel runs apart. It holds a regular file, a FIFO,
    // a missing name, links to the pty and to /dev/zero, and two links pointing at each other.
    const auto dir = std::filesystem::temp_directory_path() / ("comm-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto regular = dir / "file";
    std::ofstream(regular) << "data";
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto missing = dir / "missing";
    const auto linkToPty = dir / "link-to-pty";
    std::filesystem::create_symlink(pty.slavePath(), linkToPty);
    const auto linkToZero = dir / "link-to-zero";
    std::filesystem::create_symlink("/dev/zero", linkToZero);
    const auto loop = dir / "loop";
    // loop and loop-back point at each other, so resolving either one fails with too many levels
    // of links.
    std::filesystem::create_symlink(dir / "loop-back", loop);
    std::filesystem::create_symlink(loop, dir / "loop-back");

    std::vector<std::pair<std::string, bool>> cases = {
        {pty.slavePath(), true},
        {linkToPty.string(), true},
        {"/dev/ptmx", false},
        {"/dev/pts/ptmx", false},
        {"/dev/console", false},
        {"/dev/tty0", false},
        {"/dev/zero", false},
        {"/dev/null", false},
        {linkToZero.string(), false},
        {fifo.string(), false},
        {dir.string(), false},
        {regular.string(), false},
        {missing.string(), false},
        {"", false},
        {loop.string(), false},
        {"/dev/" + std::string(5000, 'x'), false},
    };
    // Every console the kernel lists must be refused too, whatever device it is on this machine.
    for (const std::string& console : ConsoleDevices()) cases.emplace_back(console, false);
    for (const auto& [name, serial] : cases) {
        SCOPED_TRACE(name.substr(0, 100));
        struct stat info {};
        // Device names this system lacks are skipped, because a missing /dev entry would pass as
        // refused for the wrong reason. Names outside /dev/, or of 100 characters or more, are
        // always checked.
        if (name.starts_with("/dev/") && name.size() < 100 && ::stat(name.c_str(), &info) != 0)
            continue; // not on this system
        EXPECT_EQ(NamesSerialLine(name), serial);
        // Every refused name must fail with ERROR_FILE_NOT_FOUND, the same answer a missing name
        // gets, whatever the name really is.
        PortHandle port = Sys().CreateFileA(portPath(name).c_str());
        EXPECT_EQ(port != nullptr, serial);
        if (port)
            Sys().CloseHandle(port);
        else
            EXPECT_EQ(Sys().GetLastError(), ERROR_FILE_NOT_FOUND);
    }
    // A non-blocking write-only open of a FIFO fails with ENXIO only while no reader has it open,
    // which shows CreateFileA never opened it.
    EXPECT_LT(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK), 0) << "the FIFO was never opened";
    EXPECT_EQ(errno, ENXIO);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The regular file still holds its four bytes, so the refused open did not truncate it.
    EXPECT_EQ(std::filesystem::file_size(regular), 4u);
    std::filesystem::remove_all(dir);
}

// A character device other than a pseudo-terminal is a serial line when sysfs
// files it under the tty class.
TEST(CommOpen, SysfsClassDecidesForOtherDevices)
{
    // Builds a fake sysfs tree in a temp directory and passes its root to IsSerialLine. The entry
    // dev/char/<major>:<minor> of /dev/zero gets a subsystem link, which is switched from
    // class/mem to class/tty.
    const auto root = std::filesystem::temp_directory_path() / ("fake-sysfs-" + std::to_string(::getpid()));
    struct stat zero {};
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    const std::string entry = std::to_string(major(zero.st_rdev)) + ":" + std::to_string(minor(zero.st_rdev));
    const auto device = root / "dev/char" / entry;
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(root / "class/tty");
    std::filesystem::create_directories(root / "class/mem");

    EXPECT_FALSE(IsSerialLine(zero, root.string())) << "no sysfs entry";
    // From dev/char/<entry>/ the relative link climbs three levels back to the fake root, so it
    // resolves inside the fake tree and not the real /sys.
    std::filesystem::create_directory_symlink("../../../class/mem", device / "subsystem");
    EXPECT_FALSE(IsSerialLine(zero, root.string()));
    std::filesystem::remove(device / "subsystem");
    std::filesystem::create_directory_symlink("../../../class/tty", device / "subsystem");
    EXPECT_TRUE(IsSerialLine(zero, root.string()));
    EXPECT_FALSE(IsSerialLine(zero)) << "the real sysfs files it under mem";
    std::filesystem::remove_all(root);
}

// Without a base rate the reported speed counts; with one (a UART's clock),
// the rate its divisor makes.
TEST(CommLine, SpeedTakenWithinTwoPercentOfTheAskedOne)
{
    struct Case {
        std::uint32_t base;
        std::uint32_t asked;
        std::uint32_t reported;
        bool taken;
    };
    // Without a base, the reported speed must lie within 2 % of the asked one: for 250000, 255000
    // counts but 255001 and 244999 do not. With a base, the divisor is base / asked rounded to
    // nearest and at least 1, and base / divisor must lie within 2 %. For example, 115200 / 16000
    // is 7.2, so the divisor is 7, giving 16457, which is 2.9 % off and refused. A reported 0 is
    // refused in both modes.
    const Case cases[] = {
        {0, 9600, 9600, true},
        {0, 115200, 115200, true},
        {0, 115200, 115384, true}, // divisor rounding
        {0, 57000, 56000, true},
        {0, 250000, 255000, true},
        {0, 250000, 255001, false},
        {0, 250000, 244999, false},
        {0, 12345, 9600, false},
        {0, 3000000, 921600, false}, // the driver's maximum
        {0, 1, 0, false},
        {0, 0x7FFFFFFF, 0x7FFFFFFF, true},
        {115200, 115200, 115200, true},
        {115200, 9600, 9600, true},       // divisor 12
        {115200, 100000, 100000, false},  // divisor 1: 115200, 15 % off
        {115200, 110000, 110000, false},  // 115200, 4.7 % off
        {115200, 113000, 113000, true},   // 115200, 1.9 % off
        {115200, 76800, 76800, false},    // 1.5 rounds to divisor 2: 57600
        {115200, 16000, 16000, false},    // divisor 7: 16457, 2.9 % off
        {115200, 16457, 16457, true},
        {115200, 250000, 250000, false},  // beyond the clock: divisor 1
        {115200, 1, 1, true},
        {115200, 115000, 115200, true},   // reported as the clock makes it
        {115200, 3000000, 9600, false},   // the driver fell back to 9600
        {115200, 9600, 0, false},
        {24000000, 3000000, 3000000, true},
        {24000000, 921600, 921600, true}, // divisor 26: 923076
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tty::SpeedTaken(c.asked, c.reported, c.base), c.taken)
            << c.asked << " read back as " << c.reported << ", base " << c.base;
}

TEST_F(OpenPort, TakesAnyPositiveSpeedAndMakesTheLineRaw8N1)
{
    // Standard and non-standard speeds up to 0x7FFFFFFF are accepted and read back unchanged. The
    // loop ends on 0x7FFFFFFF, the value the refused settings below must leave in place.
    for (std::uint32_t speed : {9600u, 115200u, 1u, 12345u, 250000u, 3000000u, 0x7FFFFFFFu}) {
        DCB dcb;
        ASSERT_TRUE(Sys().GetCommState(port, dcb));
        Set8N1(dcb, speed);
        ASSERT_TRUE(Sys().SetCommState(port, dcb)) << speed;
        DCB read;
        ASSERT_TRUE(Sys().GetCommState(port, read));
        EXPECT_EQ(read.BaudRate, speed);
    }
    // Refused speeds and frame formats leave the line as it was.
    struct Refused {
        std::uint32_t speed;
        std::uint8_t byteSize, parity, stopBits;
    };
    // Speed 0, a speed with the top bit set, a 7-bit byte, parity 2 and stop bits 2 are each
    // refused with ERROR_INVALID_PARAMETER.
    for (const Refused& r : {Refused{0, 8, NOPARITY, ONESTOPBIT}, Refused{0x80000000u, 8, NOPARITY, ONESTOPBIT},
                             Refused{9600, 7, NOPARITY, ONESTOPBIT}, Refused{9600, 8, 2, ONESTOPBIT},
                             Refused{9600, 8, NOPARITY, 2}}) {
        DCB dcb;
        Sys().GetCommState(port, dcb);
        Set8N1(dcb, r.speed);
        dcb.ByteSize = r.byteSize;
        dcb.Parity = r.parity;
        dcb.StopBits = r.stopBits;
        EXPECT_FALSE(Sys().SetCommState(port, dcb)) << r.speed;
        EXPECT_EQ(Sys().GetLastError(), ERROR_INVALID_PARAMETER);
        DCB read;
        Sys().GetCommState(port, read);
        EXPECT_EQ(read.BaudRate, 0x7FFFFFFFu);
    }

    // The slave's termios shows raw mode: no canonical input, echo, signals, software flow
    // control, CR translation, stripping or output processing. Among the size, parity and stop
    // bits, exactly CS8 is set, together with CLOCAL and CREAD.
    const termios line = slaveSettings(pty);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CLOCAL | CREAD), unsigned(CS8 | CLOCAL | CREAD));
}

TEST_F(OpenPort, KeepsHardwareFlowControlAsRead)
{
    // CRTSCTS is set or cleared from the pty side. GetCommState must report it in fOutxCtsFlow,
    // and SetCommState must carry it over unchanged, since Set8N1 leaves the flow fields as they
    // were read.
    for (bool rtscts : {true, false}) {
        termios line = slaveSettings(pty);
        line.c_cflag = rtscts ? (line.c_cflag | CRTSCTS) : (line.c_cflag & ~CRTSCTS);
        tcsetattr(pty.slave(), TCSANOW, &line);

        DCB dcb;
        ASSERT_TRUE(Sys().GetCommState(port, dcb));
        EXPECT_EQ(dcb.fOutxCtsFlow, rtscts);
        Set8N1(dcb, 115200);
        ASSERT_TRUE(Sys().SetCommState(port, dcb));
        EXPECT_EQ((slaveSettings(pty).c_cflag & CRTSCTS) != 0, rtscts);
    }
}

TEST_F(OpenPort, PassesEveryByteValueBothWays)
{
    // All 256 byte values go each way through the raw line. They are written to the pty and read
    // from the port, then written to the port and read from the pty, so no value may be translated
    // or dropped.
    std::vector<std::uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);

    pty.write(all);
    awaitQueued(256);
    EXPECT_EQ(readAll(), all);

    std::uint32_t written = 0;
    OVERLAPPED record;
    ASSERT_TRUE(Sys().WriteFile(port, all.data(), 256, &written, &record));
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(pty.read(512, 2s), all);
}

TEST_F(OpenPort, ReadReturnsAtOnceWithWhatIsQueued)
{
    // With nothing queued the read returns at once and empty. Asking for 2 of 3 queued bytes
    // returns 2 and leaves 1 in the queue.
    EXPECT_TRUE(readAll().empty());
    pty.write("abc");
    awaitQueued(3);
    std::uint8_t bytes[2];
    std::uint32_t got = 0;
    OVERLAPPED record;
    ASSERT_TRUE(Sys().ReadFile(port, bytes, 2, &got, &record));
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(queued(), 1u);
}

TEST_F(OpenPort, ReceivedCharacterEventReportsOnlyNewCharacters)
{
    OVERLAPPED record;
    std::uint32_t mask = 0;
    std::uint32_t unused;
    // A wait that is still pending after 20 ms is the sign that no event is due.
    const auto expectPending = [&](const char* why) {
        mask = 0xFFFF;
        EXPECT_FALSE(Sys().WaitCommEvent(port, mask, &record)) << why;
        EXPECT_EQ(Sys().GetLastError(), ERROR_IO_PENDING);
        EXPECT_FALSE(Sys().GetOverlappedResult(port, &record, &unused, 20)) << why;
        EXPECT_EQ(Sys().GetLastError(), WAIT_TIMEOUT) << why;
    };

    pty.write("0123456789");
    awaitQueued(10);
    // Received between two waits: the next one reports them.
    ASSERT_FALSE(Sys().WaitCommEvent(port, mask, &record));
    ASSERT_TRUE(Sys().GetOverlappedResult(port, &record, &unused, LimitMs));
    EXPECT_EQ(mask, EV_RXCHAR);

    // A second wait over the same unread bytes pends, and reading four of them does not end it;
    // only the new byte does. That leaves 6 old bytes plus 1 new one queued.
    expectPending("reported bytes that wait unread end no further wait");
    std::uint8_t part[4];
    std::uint32_t got = 0;
    OVERLAPPED readRecord;
    ASSERT_TRUE(Sys().ReadFile(port, part, 4, &got, &readRecord));
    EXPECT_FALSE(Sys().GetOverlappedResult(port, &record, &unused, 20)) << "a read ends no wait";
    EXPECT_EQ(Sys().GetLastError(), WAIT_TIMEOUT);
    pty.write("x");
    ASSERT_TRUE(Sys().GetOverlappedResult(port, &record, &unused, LimitMs)) << "a further character ends it";
    EXPECT_EQ(mask, EV_RXCHAR);
    EXPECT_EQ(queued(), 7u);

    // The port is closed before five more bytes arrive, so 7 + 5 = 12 wait at reopen. The fresh
    // handle reports them once, and its next wait pends.
    ASSERT_TRUE(Sys().CloseHandle(port));
    port = nullptr;
    pty.write("early");
    ASSERT_NO_FATAL_FAILURE(open());
    awaitQueued(12);
    ASSERT_FALSE(Sys().WaitCommEvent(port, mask, &record));
    ASSERT_TRUE(Sys().GetOverlappedResult(port, &record, &unused, LimitMs)) << "queued when the port was opened";
    EXPECT_EQ(mask, EV_RXCHAR);
    expectPending("and only once");
}

// A wait begun while reported bytes still wait unread, as the watcher's next
// wait while the notification for them is on its way: only a further
// character, an emptied mask or a cancel ends it.
TEST_F(OpenPort, WaitBegunOverReportedBytesEndsOnlyOnANewEvent)
{
    struct Case {
        const char* name;
        std::function<void()> end;
        bool ok;
        std::uint32_t mask;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"a further character", [&] { pty.write("+"); }, true, EV_RXCHAR, 0},
        {"the mask emptied", [&] { Sys().SetCommMask(port, 0); }, true, 0, 0},
        {"a cancel", [&] { Sys().CancelIo(port); }, false, 0, ERROR_OPERATION_ABORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pty.write("old");
        const Wait first = startWait().get();
        ASSERT_TRUE(first.ok);
        ASSERT_EQ(first.mask, EV_RXCHAR);
        awaitQueued(3);

        auto wait = startWait();
        EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout);
        c.end();
        ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
        const Wait result = wait.get();
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.mask, c.mask);
        EXPECT_EQ(result.error, c.error);

        // Draining the queue and restoring EV_RXCHAR returns the port to its state after opening,
        // since a case may have emptied the mask.
        readAll();
        ASSERT_TRUE(Sys().SetCommMask(port, EV_RXCHAR));
    }
}

// A stream of small writes is reported in batches: a report follows the one
// before it ReceivedReportGap later at the earliest, and every byte is still
// read once and in order.
TEST_F(OpenPort, ReportsOfAStreamComeAtMostOncePerGap)
{
    std::string received;
    const auto readQueued = [&] {
        const auto bytes = readAll();
        received.append(bytes.begin(), bytes.end());
    };
    const auto firstWritten = std::chrono::steady_clock::now();
    pty.write("a");
    const Wait first = startWait().get();
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(first.mask, EV_RXCHAR);
    readQueued();
    // Each burst is written one byte at a time while a wait pends; bytes after a burst's first
    // byte may come with its report or be left for a later read.
    for (const char* burst : {"bc", "de"}) {
        SCOPED_TRACE(burst);
        auto next = startWait();
        for (const char* c = burst; *c; ++c) pty.write(std::string(1, *c));
        ASSERT_EQ(next.wait_for(5s), std::future_status::ready);
        const Wait result = next.get();
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.mask, EV_RXCHAR);
        readQueued();
    }
    // Three reports come in turn: the first and one for each burst. Each follows the one before it
    // by at least a gap, so at least two gaps have passed since the first write.
    EXPECT_GE(std::chrono::steady_clock::now() - firstWritten, 2 * ReceivedReportGap);
    const auto end = std::chrono::steady_clock::now() + 5s;
    // Bytes written after the last report may still sit unread, so the queue is drained for up to
    // five seconds until all five have arrived.
    while (received.size() < 5 && std::chrono::steady_clock::now() < end) {
        readQueued();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(received, "abcde");
}

// A queue found at ReceivedReportLevel when input wakes the wait is reported
// at once, though the gap after the report before has not passed. Each round
// looks within one gap of that report; a round that came too late for that
// shows nothing.
TEST_F(OpenPort, QueueAtTheLevelIsReportedWithinTheGap)
{
    OVERLAPPED record;
    std::uint32_t mask = 0;
    std::uint32_t unused = 0;
    int withinGap = 0;
    for (int round = 0; round < 20; ++round) {
        pty.write("a");
        ASSERT_TRUE(startWait().get().ok);
        const auto reported = std::chrono::steady_clock::now();
        readAll();
        // The wait starts right after the report and the read, so it falls inside the gap that
        // report opened.
        ASSERT_FALSE(Sys().WaitCommEvent(port, mask, &record));
        pty.write(std::string(ReceivedReportLevel, 'c'));
        awaitQueued(ReceivedReportLevel);
        // Polled with a zero timeout: true means the queue at the level ended the wait without
        // waiting out the gap.
        const bool atOnce = Sys().GetOverlappedResult(port, &record, &unused, 0);
        // Only rounds still inside the gap test the level rule; a slow round may land after the
        // gap, where a late report is allowed. At least one of the 20 rounds must land inside.
        if (std::chrono::steady_clock::now() - reported < ReceivedReportGap) {
            ++withinGap;
            EXPECT_TRUE(atOnce) << "round " << round;
        }
        // A wait not yet ended is waited for in full, so the next round starts with no wait
        // pending.
        if (!atOnce) Sys().GetOverlappedResult(port, &record, &unused, LimitMs);
        EXPECT_EQ(mask, EV_RXCHAR);
        readAll();
    }
    EXPECT_GT(withinGap, 0);
}

// A mask change or a cancel ends a wait without an event even when new
// characters came with it; those still end the next wait, also where the
// wait saw them in the same look as the end.
TEST_F(OpenPort, CharactersComingWithAMaskChangeOrCancelEndTheNextWait)
{
    // Even rounds end the wait by setting the mask again; odd rounds end it by cancelling.
    const std::function<void()> ends[] = {[&] { Sys().SetCommMask(port, EV_RXCHAR); }, [&] { Sys().CancelIo(port); }};
    for (int round = 0; round < 100; ++round) {
        auto wait = startWait();
        // The short sleep lets the wait begin before the byte and the end arrive, so the two race
        // inside the wait.
        std::this_thread::sleep_for(200us);
        pty.write("x");
        ends[round % 2]();
        // If the wait saw the byte before the end came, it reported the byte; otherwise the next
        // wait must.
        if (wait.get().mask == EV_RXCHAR) {
            readAll(); // seen before the end came: reported
            continue;
        }
        awaitQueued(1);
        OVERLAPPED record;
        std::uint32_t mask = 0;
        std::uint32_t unused = 0;
        ASSERT_FALSE(Sys().WaitCommEvent(port, mask, &record));
        const bool reported = Sys().GetOverlappedResult(port, &record, &unused, 1000);
        // A next wait that did not report within a second is cancelled and reaped before the
        // assert fails, so no wait is left pending on the port at teardown.
        if (!reported) {
            Sys().CancelIo(port);
            Sys().GetOverlappedResult(port, &record, &unused, LimitMs);
        }
        ASSERT_TRUE(reported) << "round " << round;
        EXPECT_EQ(mask, EV_RXCHAR);
        readAll();
    }
}

// Waits of a hung-up port fail a gap apart; the teardown's mask change, or a
// cancel, ends that pause at once.
TEST_F(OpenPort, FailedWaitsOfAHungUpPortComeAGapApartUntilEnded)
{
    struct Case {
        const char* name;
        std::function<void()> end;
        bool ok;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"the mask emptied", [&] { Sys().SetCommMask(port, 0); }, true, 0},
        {"a cancel", [&] { Sys().CancelIo(port); }, false, ERROR_OPERATION_ABORTED},
    };
    // After the hang-up each wait fails with ERROR_GEN_FAILURE, and the failure after the first is
    // held back by FailedWaitGap.
    pty.hangUp();
    OVERLAPPED record;
    std::uint32_t mask = 0;
    std::uint32_t unused = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mask is set again in each round because the first case empties it.
        ASSERT_TRUE(Sys().SetCommMask(port, EV_RXCHAR));
        ASSERT_FALSE(Sys().WaitCommEvent(port, mask, &record));
        ASSERT_FALSE(Sys().GetOverlappedResult(port, &record, &unused, LimitMs));
        ASSERT_EQ(Sys().GetLastError(), ERROR_GEN_FAILURE);

        ASSERT_FALSE(Sys().WaitCommEvent(port, mask, &record));
        // A zero-timeout poll right after the first failure finds the next wait still pending
        // inside its gap.
        EXPECT_FALSE(Sys().GetOverlappedResult(port, &record, &unused, 0));
        EXPECT_EQ(Sys().GetLastError(), WAIT_TIMEOUT) << "the next failure waits out the gap";
        auto result = std::async(std::launch::async, [&] {
            Wait wait;
            wait.ok = Sys().GetOverlappedResult(port, &record, &unused, LimitMs);
            if (!wait.ok) wait.error = Sys().GetLastError();
            return wait;
        });
        // The end arrives a tenth of the way into the gap, leaving most of the pause unspent.
        std::this_thread::sleep_for(FailedWaitGap / 10);
        c.end();
        // A pause waited out would end the wait with the hang-up's failure.
        const Wait ended = result.get();
        EXPECT_EQ(ended.ok, c.ok);
        EXPECT_EQ(ended.error, c.error);
        EXPECT_EQ(mask, 0u);
    }
}

TEST_F(OpenPort, EmptyingTheMaskEndsAWaitWithoutEvent)
{
    auto wait = startWait();
    EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout);
    ASSERT_TRUE(Sys().SetCommMask(port, 0));
    ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
    const Wait result = wait.get();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.mask, 0u);

    // With the mask empty, arriving bytes are no event. A wait begun now returns at once,
    // succeeding with mask 0, even though four bytes are queued.
    pty.write("late");
    awaitQueued(4);
    const Wait whileEmpty = startWait().get();
    EXPECT_TRUE(whileEmpty.ok) << "a wait begun with an empty mask returns at once";
    EXPECT_EQ(whileEmpty.mask, 0u);
}

TEST_F(OpenPort, ReceivedByteEndsAPendingWait)
{
    auto wait = startWait();
    EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout);
    pty.write("\x5A");
    ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
    const Wait result = wait.get();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.mask, EV_RXCHAR);
}

TEST_F(OpenPort, HangUpFailsTheWaitAndTheQueueCount)
{
    auto wait = startWait();
    EXPECT_EQ(wait.wait_for(50ms), std::future_status::timeout);
    pty.hangUp();
    ASSERT_EQ(wait.wait_for(5s), std::future_status::ready);
    const Wait result = wait.get();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.mask, 0u);

    // The failure sticks: three more waits each fail with ERROR_GEN_FAILURE, and ClearCommError
    // fails on the hung-up port too.
    for (int later = 0; later < 3; ++later) {
        const Wait again = startWait().get();
        EXPECT_FALSE(again.ok) << "every later wait fails too";
        EXPECT_EQ(again.error, ERROR_GEN_FAILURE);
    }
    COMSTAT status;
    EXPECT_FALSE(Sys().ClearCommError(port, nullptr, &status));
}

TEST_F(OpenPort, WriteThatCannotFinishAtOnceCompletesThroughTheResultWait)
{
    // A megabyte is more than the terminal can buffer, so the write cannot finish at once. The
    // pattern i * 7 + i / 251 does not simply repeat every 256 bytes, so a lost or moved block
    // shows in the comparison.
    std::vector<std::uint8_t> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    OVERLAPPED record;
    // written starts at 99 to show that a pending write sets it to 0.
    std::uint32_t written = 99;
    ASSERT_FALSE(Sys().WriteFile(port, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written, &record))
        << "the terminal's queue cannot take a megabyte at once";
    ASSERT_EQ(Sys().GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(written, 0u);

    std::uint32_t transferred = 0;
    EXPECT_FALSE(Sys().GetOverlappedResult(port, &record, &transferred, 30));
    EXPECT_EQ(Sys().GetLastError(), WAIT_TIMEOUT) << "nobody reads the other side: the bound runs out";

    // Reading the pty on another thread drains the terminal, so the pending write can finish
    // within the doubled limit.
    auto reader = std::async(std::launch::async, [&] { return pty.read(bytes.size(), 20s); });
    ASSERT_TRUE(Sys().GetOverlappedResult(port, &record, &transferred, 2 * LimitMs));
    EXPECT_EQ(transferred, bytes.size());
    EXPECT_EQ(reader.get(), bytes);
    EXPECT_TRUE(Sys().GetOverlappedResult(port, &record, &transferred, 0)) << "a finished write reports again";
}

TEST_F(OpenPort, PendingWriteEndsOnCancelPurgeOrHangUp)
{
    std::vector<std::uint8_t> bytes(1 << 20, 0x55);
    // With nobody reading, each megabyte write stays pending. It ends with ERROR_OPERATION_ABORTED
    // after CancelIo or a purge of both directions, and with ERROR_GEN_FAILURE once the pty hangs
    // up.
    const auto startWrite = [&](OVERLAPPED& record) {
        std::uint32_t written;
        ASSERT_FALSE(Sys().WriteFile(port, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written, &record));
        ASSERT_EQ(Sys().GetLastError(), ERROR_IO_PENDING);
    };
    std::uint32_t transferred = 0;

    OVERLAPPED cancelled;
    startWrite(cancelled);
    ASSERT_TRUE(Sys().CancelIo(port));
    EXPECT_FALSE(Sys().GetOverlappedResult(port, &cancelled, &transferred, LimitMs));
    ASSERT_EQ(Sys().GetLastError(), ERROR_OPERATION_ABORTED);

    OVERLAPPED purged;
    startWrite(purged);
    ASSERT_TRUE(Sys().PurgeComm(port, PURGE_TXABORT | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_RXCLEAR));
    EXPECT_FALSE(Sys().GetOverlappedResult(port, &purged, &transferred, LimitMs));
    ASSERT_EQ(Sys().GetLastError(), ERROR_OPERATION_ABORTED);

    OVERLAPPED hungUp;
    startWrite(hungUp);
    pty.hangUp();
    EXPECT_FALSE(Sys().GetOverlappedResult(port, &hungUp, &transferred, 5000));
    EXPECT_EQ(Sys().GetLastError(), ERROR_GEN_FAILURE);
}

TEST_F(OpenPort, PurgeDiscardsTheInputQueue)
{
    pty.write("stale");
    awaitQueued(5);
    ASSERT_TRUE(Sys().PurgeComm(port, PURGE_RXABORT | PURGE_RXCLEAR));
    EXPECT_EQ(queued(), 0u);
}

TEST_F(OpenPort, RaisingDtrFailsWithoutModemLines)
{
    EXPECT_FALSE(Sys().EscapeCommFunction(port, SETDTR));
}

TEST(CommHandles, NoHandleIsRefused)
{
    // Every call given a null handle fails, and SetCommMask reports ERROR_INVALID_HANDLE; waiting
    // on an empty EventHandle gives WAIT_FAILED.
    std::uint32_t mask;
    OVERLAPPED record;
    EXPECT_FALSE(Sys().SetCommMask(nullptr, EV_RXCHAR));
    EXPECT_EQ(Sys().GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(Sys().WaitCommEvent(nullptr, mask, &record));
    EXPECT_FALSE(Sys().WriteFile(nullptr, "x", 1, nullptr, &record));
    EXPECT_FALSE(Sys().SetEvent(nullptr));
    EXPECT_EQ(Sys().WaitForSingleObject(EventHandle{}, 0), WAIT_FAILED);
}

TEST(CommEvents, ManualAndAutoResetEvents)
{
    // A manual-reset event stays signalled through repeated waits until ResetEvent, and a set from
    // another thread wakes a bounded wait.
    EventHandle manual = Sys().CreateEventA(true, true);
    EXPECT_EQ(Sys().WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(Sys().WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "a manual-reset event stays signalled";
    Sys().ResetEvent(manual);
    EXPECT_EQ(Sys().WaitForSingleObject(manual, 10), WAIT_TIMEOUT);
    std::thread setter([&] { Sys().SetEvent(manual); });
    EXPECT_EQ(Sys().WaitForSingleObject(manual, LimitMs), WAIT_OBJECT_0);
    setter.join();
    Sys().CloseHandle(manual);

    // An auto-reset event is used up by the first successful wait, so the second zero-timeout wait
    // times out.
    EventHandle automatic = Sys().CreateEventA(false, true);
    EXPECT_EQ(Sys().WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(Sys().WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    Sys().CloseHandle(automatic);
}

TEST(CommThreads, ThreadRunsAtOnceAndItsEndIsAwaited)
{
    EventHandle go = Sys().CreateEventA(true, false);
    // The thread blocks on go, so a 20 ms wait on its handle times out while it runs. Once go is
    // set, the handle signals as the function returns.
    ThreadHandle thread = Sys().CreateThread([go] { Sys().WaitForSingleObject(go, LimitMs); });
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(Sys().WaitForSingleObject(thread, 20), WAIT_TIMEOUT);
    Sys().SetEvent(go);
    EXPECT_EQ(Sys().WaitForSingleObject(thread, LimitMs), WAIT_OBJECT_0);
    EXPECT_TRUE(Sys().CloseHandle(thread));
    Sys().CloseHandle(go);
}

TEST(CommNotify, PostedFromAnotherThreadArrivesOnTheReceiversThread)
{
    // Records each CommNotifyEvent's wParam and whether it was handled on the thread the receiver
    // belongs to; other events go to QObject.
    struct Receiver : QObject {
        bool event(QEvent* event) override
        {
            if (event->type() != CommNotifyEvent::type()) return QObject::event(event);
            const auto* notify = static_cast<CommNotifyEvent*>(event);
            received.push_back(notify->wParam);
            onThread = QThread::currentThread() == thread();
            return true;
        }
        std::vector<std::uintptr_t> received;
        bool onThread = false;
    } receiver;

    // The posting thread is joined before anything is delivered, which shows the post only queues
    // the event until this thread processes events.
    std::thread([&] { EXPECT_TRUE(Sys().PostMessageA(&receiver, WM_COMMNOTIFY, 0x1234, 0)); }).join();
    EXPECT_TRUE(receiver.received.empty()) << "queued, not delivered on the posting thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received, std::vector<std::uintptr_t>{0x1234});
    EXPECT_TRUE(receiver.onThread);

    // A null receiver is refused with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(Sys().PostMessageA(nullptr, WM_COMMNOTIFY, 0, 0));
    EXPECT_EQ(Sys().GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}
