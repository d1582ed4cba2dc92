/*
 * Turns command-line arguments into Options. --help, -h and --stress are plain flags. Every other
 * argument must name an entry in a table of setters, each of which checks its value, stores it and
 * returns an empty string, or returns a description of the problem. The first problem stops
 * parsing and comes back as the error. Checks that involve more than one option run only after
 * every argument has been read.
 */
#include "tools/sensor-sim/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace sensorsim {

const char* const kUsage =
    "Usage: sensor-sim [options]\n"
    "Plays a distance sensor on a pseudo-terminal and prints the terminal's path.\n"
    "\n"
    "  --link PATH              also reach the terminal through a symbolic link at PATH\n"
    "                           (removed on exit)\n"
    "  --start continuous|quiet stream frames from the start, or only after a command\n"
    "                           (default continuous)\n"
    "  --rate-hz N              frames per second while streaming (default: the\n"
    "                           measurement time, 55/110/200/300 ms)\n"
    "  --stress                 stream as fast as the terminal takes\n"
    "  --count N                exit after N frames\n"
    "  --bad-check PERCENT      share of frames sent with a wrong check byte (default 0)\n"
    "  --hangup-after SECONDS   close the terminal after SECONDS, like an unplugged device\n"
    "  --seed N                 seed of the distance signal (default 1)\n"
    "  --help                   show this text\n"
    "\n"
    "Commands (A5 cmd [value] check) switch the output, range mode and measurement\n"
    "time; those with a wrong check byte are ignored. SIGINT or SIGTERM end it.\n";

namespace {

using Setter = std::function<std::string(Options&, std::string_view)>;

// from_chars must consume the whole text, so "5x" and "" fail, as do a leading '+' or whitespace;
// infinities and NaN are refused as well.
std::optional<double> ToNumber(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// An unsigned from_chars refuses a '-' sign, and a value past 2^64 - 1 gives result_out_of_range,
// hence nullopt.
std::optional<std::uint64_t> ToInteger(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The keys are string literals, so the string_views stay valid for the static map's whole life.
// Each setter stores nothing when its value is refused.
const std::map<std::string_view, Setter>& ValueOptions()
{
    static const std::map<std::string_view, Setter> options{
        {"--rate-hz",
         [](Options& o, std::string_view v) -> std::string {
             const auto rate = ToNumber(v);
             if (!rate || *rate <= 0 || *rate > 100000)
                 return "expected frames per second above 0, at most 100000";
             // rateHz is set only here, which lets ParseOptions tell whether it was given.
             o.rateHz = rate;
             return {};
         }},
        {"--count",
         [](Options& o, std::string_view v) -> std::string {
             const auto count = ToInteger(v);
             if (!count || *count == 0)
                 return "expected a whole number of frames, at least 1";
             o.count = count;
             return {};
         }},
        {"--bad-check",
         [](Options& o, std::string_view v) -> std::string {
             const auto percent = ToNumber(v);
             if (!percent || *percent < 0 || *percent > 100)
                 return "expected a percentage from 0 to 100";
             o.badCheckPercent = *percent;
             return {};
         }},
        {"--hangup-after",
         [](Options& o, std::string_view v) -> std::string {
             const auto seconds = ToNumber(v);
             if (!seconds || *seconds <= 0 || *seconds > 1e6)
                 return "expected seconds above 0, at most 1000000";
             o.hangupAfterSeconds = seconds;
             return {};
         }},
        {"--start",
         [](Options& o, std::string_view v) -> std::string {
             if (v == "continuous")
                 o.start = OutputMode::Continuous;
             else if (v == "quiet")
                 o.start = OutputMode::Query;
             else
                 return "expected continuous or quiet";
             return {};
         }},
        {"--link",
         [](Options& o, std::string_view v) -> std::string {
             // Reached with "--link=", whose value is empty.
             if (v.empty())
                 return "expected a path";
             o.link = v;
             return {};
         }},
        {"--seed",
         [](Options& o, std::string_view v) -> std::string {
             const auto seed = ToInteger(v);
             if (!seed)
                 return "expected a whole number from 0 to 18446744073709551615";
             o.seed = *seed;
             return {};
         }},
    };
    return options;
}

} // namespace

// Takes a value as "--name=value" or as the following argument, even one starting with "--". For
// example, "--seed --stress" gives the error "--seed: '--stress': expected a whole number…". A
// repeated option keeps its last value, and --help does not stop the checking of later arguments.
ParsedOptions ParseOptions(std::span<const std::string_view> args)
{
    ParsedOptions parsed;
    // Records the message and returns a copy of parsed, so every early return carries the error.
    auto fail = [&parsed](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.options.help = true;
            continue;
        }
        if (arg == "--stress") {
            parsed.options.stress = true;
            continue;
        }

        if (!arg.starts_with("--"))
            return fail("unexpected argument '" + std::string(arg) + "'");
        // For "--seed=5", equals is 6, name is "--seed" and the value is "5"; without '=', npos
        // makes substr take the whole argument as the name.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const auto option = ValueOptions().find(name);
        if (option == ValueOptions().end())
            return fail("unknown option '" + std::string(arg) + "'");

        std::string_view value;
        if (equals != std::string_view::npos)
            value = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return fail(std::string(name) + ": missing value");

        if (std::string problem = option->second(parsed.options, value); !problem.empty())
            return fail(std::string(name) + ": '" + std::string(value) + "': " + problem);
    }

    // Checked after the loop, so the order of the two options does not matter.
    if (parsed.options.stress && parsed.options.rateHz)
        return fail("--rate-hz and --stress exclude each other");
    return parsed;
}

} // namespace sensorsim
