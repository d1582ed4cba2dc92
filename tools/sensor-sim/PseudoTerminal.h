#pragma once

// The simulator's end of a pseudo-terminal: the master side, raw, with the
// slave's path for the program under test to open. The simulator holds no
// slave descriptor of its own, so it can tell whether anyone has the slave
// open, and nothing piles up in the slave while no one listens.

#include <optional>
#include <string>

namespace sensorsim {

class PseudoTerminal {
public:
    // Throws std::runtime_error naming what failed. A link, when given, is a
    // symbolic link to the slave; an earlier link there is replaced, any
    // other file is left alone and refused.
    explicit PseudoTerminal(const std::string& link);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

    // Whether some program holds the slave open.
    bool PeerPresent() const;

    // Drops what was written to the slave and not read. Frames written just
    // as the peer closed would otherwise greet the next program to open it.
    // Does nothing where the slave is still held for exclusive use.
    void DiscardUnread();

    // Bytes written to the slave that its reader has not read yet; empty
    // when that cannot be told (the slave is held for exclusive use).
    std::optional<int> UnreadBytes();

private:
    int master_ = -1;
    int probe_ = -1;  // a slave descriptor, opened only to count unread bytes
    std::string slavePath_;
    std::string link_;
};

} // namespace sensorsim
