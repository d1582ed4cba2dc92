#pragma once

#include "tools/pty/PseudoTerminal.h"

#include <sys/types.h>

#include <string>

// The tests' pseudo-terminal keeps its slave open at the terminal defaults
// (the default construction), so they can look at its settings and queue.
using Pty = PseudoTerminal;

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
