/*
 * Turns the command line into an AppOptions, and answers two questions about the result before a
 * run begins: which seed to play with, and whether the named outputs can be written. Problems
 * travel as message strings instead of exceptions: parseCommandLine returns either the options or
 * a message, while readCount, outputProblem and checkOutputFiles return a message or nullopt.
 * Parsing looks only at the arguments; checkOutputFiles is the step that touches the file system,
 * so it takes options that have already been parsed.
 */
#include "platform/app/options.hpp"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <type_traits>

#include "platform/kits/quote.hpp"

namespace qf {

// Works on parsed options, where seed is still 1 unless --seed replaced it. That is how headless,
// fixed-step and replay runs get their repeatable 1 from the same return that serves a given seed.
// seedGiven is tested apart from the value because "--seed 1" in a window must not fall through to
// the clock.
uint64_t sessionSeed(const AppOptions& options, uint64_t clock) {
    if (options.seedGiven || options.headless || options.fixedStep || !options.input.empty()) return options.seed;
    return clock;
}

// The defaults quoted in this text are typed by hand. A change to AppOptions' initial values, or
// to the 600 frames set in parseCommandLine, has to be repeated here.
const char* usageText() {
    return R"(usage: quillfen [options]

  --scene NAME|INDEX|FILE   scene to open: a build-list name or index, or a scene file
  --headless                run without window, audio or GPU, at 1/60 s a frame
  --fixed-step              advance 1/60 s a frame in a window too (replays play as recorded)
  --frames N                stop after N frames (headless default: 600)
  --seed S                  seed of the game's random numbers (default: 1 headless, with
                            --input or --fixed-step; otherwise the clock, so each launch differs)
  --input FILE              replay an input timeline
  --record FILE             write the input of this session as a timeline
  --prefs FILE              preference file (default: the user's data folder)
  --analytics FILE          analytics file (default: the user's data folder)
  --dump FILE|-             write the state as JSON after the last frame
  --screen WxH              screen size in pixels (default 540x960)
  --screenshot FILE         write frame --screenshot-frame N as a PNG
  --screenshot-frame N      which frame to capture (default: the last)
  --show-fps                show frames per second
  --tools                   level maker's tools (quillfen_tools has them on always; the player's
                            build refuses this): scene files reload when saved; F1 inspector,
                            F2 pause, F3 one frame, F4 one physics step, F5/F6 time scale
  --data DIR                folder holding scenes/ (default: the installed data)
  --help                    this text

Input timelines hold one event a line: FRAME touch-down X Y | FRAME touch-move X Y |
FRAME touch-up | FRAME key-down KEY | FRAME key-up KEY. X Y are pixels from the
bottom-left, or @PATH, the centre of the interface element at that scene path.
'#' starts a comment.
)";
}

namespace {

// True only if the whole of s is one number that fits T. from_chars stops at the first character
// it cannot use, so the end pointer is compared too: "960x2" reads 960 but is refused. Leading
// blanks and a plus sign are refused as well.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// A whole number of 0 or more for an option; the message names the bound that was crossed.
template <class T>
std::optional<std::string> readCount(std::string_view option, std::string_view text, T& out) {
    // On overflow from_chars still moves p past all the digits and leaves out untouched. That lets
    // the next test tell a number that is too large from text that is no number.
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    const bool whole = p == text.data() + text.size() && !text.empty();
    // The minus sign is excluded so that a hugely negative number gets the "0 or more" message,
    // not one about the upper bound.
    if (whole && ec == std::errc::result_out_of_range && text.front() != '-')
        return std::string(option) + " takes at most " + std::to_string(std::numeric_limits<T>::max());
    // For a signed T "-5" parses, so the sign has to be checked afterwards. For an unsigned T
    // from_chars rejects the minus itself, and the comparison with 0 is left out.
    bool negative = false;
    if constexpr (std::is_signed_v<T>) negative = out < 0;
    if (!whole || ec != std::errc() || negative) return std::string(option) + " needs a whole number of 0 or more";
    return std::nullopt;
}

// Why a file named for output cannot be written, or nullopt. Checked before the run, so a long
// run is not spent on results that have nowhere to go.
std::optional<std::string> outputProblem(std::string_view option, const std::string& file) {
    namespace fs = std::filesystem;
    const std::string named = std::string(option) + " " + file;
    std::error_code ec;
    // The error_code overloads are used so that a file system error does not throw; a path that
    // does not exist yet simply counts as no folder.
    if (fs::is_directory(file, ec)) return named + ": is a folder";
    const fs::path path(file);
    // A bare name such as "out.json" has an empty parent path, which stands for the current
    // folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) return named + ": the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(status)) return named + ": " + folder.string() + " is not a folder";
    if (::access(folder.c_str(), W_OK) != 0)
        return named + ": cannot write in " + folder.string() + ": " + std::strerror(errno);
    // A file that is already there must be writable itself. One that is not there yet needs only
    // the folder tested above.
    if (fs::exists(path, ec) && ::access(path.c_str(), W_OK) != 0)
        return named + ": cannot write it: " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace

// Reads the arguments from left to right and returns at the first bad one, so a partly filled o
// never reaches the caller. A repeated option overwrites its earlier value. Rules that involve
// several options wait until the loop is over, which makes the order of the arguments irrelevant
// to them.
std::variant<AppOptions, std::string> parseCommandLine(int argc, const char* const* argv) {
    AppOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Takes the next argument whatever it looks like, so "-" after --dump and "-1" after
        // --seed arrive as values. Advancing i here keeps the loop from reading the value as an
        // option.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a wrong argument later in the line still yields its
            // message instead of the help flag.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--show-fps") {
            o.showFps = true;
        } else if (a == "--tools") {
            o.tools = true;
        } else if (a == "--scene" || a == "--input" || a == "--record" || a == "--prefs" || a == "--analytics" ||
                   a == "--dump" || a == "--screenshot" || a == "--data") {
            if (!value(v)) return std::string(a) + " needs a value";
            // An empty string in these fields means the option was not given, so an explicit empty
            // value cannot be stored.
            if (v.empty()) return std::string(a) + " needs a non-empty value";
            // The last arm catches whatever was not compared before it. A name added to the
            // condition above needs its own arm here, or its value lands in screenshot.
            std::string* slot = a == "--scene"       ? &o.scene
                                : a == "--input"     ? &o.input
                                : a == "--record"    ? &o.record
                                : a == "--prefs"     ? &o.prefs
                                : a == "--analytics" ? &o.analytics
                                : a == "--dump"      ? &o.dump
                                : a == "--data"      ? &o.dataDir
                                                     : &o.screenshot;
            *slot = v;
        } else if (a == "--frames" || a == "--screenshot-frame") {
            int n = 0;
            if (!value(v)) return std::string(a) + " needs a whole number of 0 or more";
            if (auto problem = readCount(a, v, n)) return *problem;
            (a == "--frames" ? o.frames : o.screenshotFrame) = n;
        } else if (a == "--seed") {
            if (!value(v)) return "--seed needs a whole number of 0 or more";
            if (auto problem = readCount(a, v, o.seed)) return *problem;
            o.seedGiven = true;
        } else if (a == "--screen") {
            if (!value(v)) return "--screen needs WxH";
            // Splits at the first 'x': "540x960" gives "540" and "960". A second 'x' stays in the
            // height and makes it fail to parse.
            const auto x = v.find('x');
            if (x == std::string::npos || !parseNumber(std::string_view(v).substr(0, x), o.width) ||
                !parseNumber(std::string_view(v).substr(x + 1), o.height) || o.width < 16 || o.height < 16 ||
                o.width > 8192 || o.height > 8192)
                return "--screen needs WxH, each from 16 to 8192, like 540x960";
        } else {
            return "unknown argument " + quoteText(a) + " (try --help)";
        }
    }
    // A negative count can only be the initial -1, since readCount refuses negatives. An explicit
    // "--frames 0" is therefore kept. This has to come before the screenshot default, which is
    // derived from frames.
    if (o.headless && o.frames < 0) o.frames = 600;
    // Frames count from 0, so a headless run of 600 captures frame 599 by default. Without a frame
    // limit there is no last frame to name, and frame 0 is taken.
    if (!o.screenshot.empty() && o.screenshotFrame < 0) o.screenshotFrame = o.frames > 0 ? o.frames - 1 : 0;
    // With "--frames 10" the valid frames are 0 to 9, and 10 is refused. A screenshot from a run
    // of 0 frames is refused too, as 0 >= 0. Without a frame limit there is nothing to check
    // against.
    if (!o.screenshot.empty() && o.frames >= 0 && o.screenshotFrame >= o.frames)
        return "--screenshot-frame " + std::to_string(o.screenshotFrame) + " is not among the " +
               std::to_string(o.frames) + " frames run";
    return o;
}

// Returns the first problem in the order dump, record, screenshot. The preference and analytics
// files are not looked at.
std::optional<std::string> checkOutputFiles(const AppOptions& options) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--dump", &options.dump}, {"--record", &options.record}, {"--screenshot", &options.screenshot}};
    for (const auto& [option, file] : outputs) {
        // Comparing the address, not the option name, limits the "-" exception to the dump, which
        // then goes to standard output. "--record -" is checked as a file named "-".
        if (file->empty() || (file == &options.dump && *file == "-")) continue;
        if (auto problem = outputProblem(option, *file)) return problem;
    }
    return std::nullopt;
}

}  // namespace qf
