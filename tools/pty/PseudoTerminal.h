#pragma once

// A pseudo-terminal whose slave path a program opens as its serial port,
// while the owner of this object plays the device on the raw, non-blocking
// master side. The simulator and the tests share it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PseudoTerminal {
public:
    // What becomes of the slave descriptor that opening the pair gives.
    enum class Slave {
        // Held open at the terminal defaults (cooked, echo, XON/XOFF) until
        // the port is opened, for looking at its line settings and queue.
        Kept,
        // Made raw and closed: with no slave descriptor held here, a hang-up
        // on the master tells that no program has the port open, and nothing
        // piles up in the slave while no one listens.
        Released,
    };

    // Throws std::runtime_error naming what failed. A link, when given, is a
    // symbolic link to the slave; an earlier link there is replaced, any
    // other file is left alone and refused.
    explicit PseudoTerminal(Slave slave = Slave::Kept, const std::string& link = {});
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // The kept slave descriptor; -1 when released.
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

    // Whether some program holds the slave open; always so while it is kept.
    bool peerPresent() const;

    // Drops what was written to the slave and not read. Frames written just
    // as the peer closed would otherwise greet the next program to open it.
    // Does nothing where the slave is held for exclusive use.
    void discardUnread();

    // Bytes written to the slave that its reader has not read yet; empty
    // when that cannot be told (the slave is held for exclusive use).
    std::optional<int> unreadBytes();

private:
    int master_ = -1;
    int slave_ = -1;
    int probe_ = -1;  // a slave descriptor, opened only to count unread bytes
    std::string slavePath_;
    std::string link_;
};
