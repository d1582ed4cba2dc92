// sensor-sim: a distance sensor played on a pseudo-terminal, for trying the
// monitor without hardware and for its end-to-end tests.

#include "tools/pty/PseudoTerminal.h"
#include "tools/sensor-sim/Options.h"
#include "tools/sensor-sim/Simulator.h"

#include <csignal>
#include <cstdio>
#include <signal.h>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int)
{
    stopRequested = 1;
}

// The stop signals stay blocked except inside the simulator's wait, so none
// slips in between its look at the flag and the wait. Returns that wait's mask.
sigset_t CatchStopSignals()
{
    struct sigaction action{};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&stopSignals, signal);
    }
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigdelset(&waitMask, signal);
    return waitMask;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const sensorsim::ParsedOptions parsed = sensorsim::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "sensor-sim: %s\nTry 'sensor-sim --help'.\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(sensorsim::kUsage, stdout);
        return 0;
    }

    const sigset_t waitMask = CatchStopSignals();
    try {
        PseudoTerminal terminal(PseudoTerminal::Slave::Released, parsed.options.link);
        std::printf("%s\n", terminal.slavePath().c_str());
        std::fflush(stdout);
        sensorsim::Simulator simulator(parsed.options, terminal);
        simulator.Run(waitMask, stopRequested);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "sensor-sim: %s\n", error.what());
        return 1;
    }
    return 0;
}
