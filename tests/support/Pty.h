#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A pseudo-terminal whose slave path the code under test opens as its port;
// the test plays the device on the raw master side. The slave stays at the
// terminal defaults (cooked, echo, XON/XOFF) until the port is opened.
class Pty {
public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }
    // The slave side as openpty opened it, for looking at its line settings.
    int slave() const { return slave_; }

    // Writes every byte, waiting while the terminal's queue is full.
    void write(const void* bytes, std::size_t count);
    void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
    void write(const std::vector<std::uint8_t>& bytes) { write(bytes.data(), bytes.size()); }

    // What the terminal's queue takes now, without waiting.
    std::size_t writeSome(const void* bytes, std::size_t count);

    // Up to count bytes that the port wrote, waiting at most timeout for them.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds timeout);

    // Closes the master: the port sees a hang-up.
    void hangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Another process that holds a port (opened and flock-ed) until destroyed.
class PortHolder {
public:
    explicit PortHolder(const std::string& path);
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

private:
    pid_t child_ = -1;
    int release_ = -1; // closing it lets the child end
};
