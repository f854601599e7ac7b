#include "host/options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/code_page.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

// The default limits.
constexpr double default_idle_limit = 600;  // ten minutes
constexpr double default_time_limit = 60;

double seconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 ||
        value > 1e7) {
        throw HostError(option + " needs a number of seconds above 0, not \"" + text +
                        "\"");
    }
    return value;
}

std::string line_end(const std::string& text) {
    if (text == "crlf")
        return "\r\n";
    if (text == "cr")
        return "\r";
    if (text == "lf")
        return "\n";
    throw HostError("--eol takes crlf, cr or lf, not \"" + text + "\"");
}

// Reads options of the form --name VALUE or --name=VALUE from `args`
// starting at `at`, stopping at the first argument that is no option (or
// after "--"). The names in `flags` take no value. `take` is called with
// each name and value ("" for a flag).
template <typename Take>
std::size_t read_options(const std::vector<std::string>& args, std::size_t at,
                         const std::string& mode, const std::vector<std::string>& flags,
                         Take take) {
    while (at < args.size()) {
        const std::string& arg = args[at];
        if (arg == "--")
            return at + 1;
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
            return at;
        std::string name = arg, value;
        std::size_t equals = arg.find('=');
        if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
            ++at;
        } else if (std::find(flags.begin(), flags.end(), arg.substr(0, equals)) !=
                   flags.end()) {
            throw HostError(arg.substr(0, equals) + " takes no value");
        } else if (equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            ++at;
        } else {
            if (at + 1 >= args.size())
                throw HostError(name + " needs a value");
            value = args[at + 1];
            at += 2;
        }
        if (!take(name, value))
            throw HostError(mode + " has no option " + name);
    }
    return at;
}

RunDoorOptions parse_run_door(const std::vector<std::string>& args) {
    RunDoorOptions options;
    options.time_limit = default_time_limit;
    std::size_t at = read_options(args, 1, "run-door", {}, [&](auto& name, auto& value) {
        if (name == "--site") {
            options.site = value;
        } else if (name == "--time-limit") {
            options.time_limit = seconds(name, value);
        } else {
            return false;
        }
        return true;
    });
    if (at >= args.size())
        throw HostError("run-door needs a door file");
    options.file = args[at];
    options.args.assign(args.begin() + static_cast<long>(at) + 1, args.end());
    if (options.args.size() > max_batch_args) {
        throw HostError("a door file takes at most 9 arguments (%1 to %9)");
    }
    return options;
}

SessionOptions parse_session(const std::vector<std::string>& args) {
    SessionOptions options;
    options.idle_limit = default_idle_limit;
    options.host.time_limit = default_time_limit;
    std::size_t at = read_options(
        args, 1, "session", {"--raw", "--ask-call"}, [&](auto& name, auto& value) {
            if (name == "--raw") {
                options.raw = true;
            } else if (name == "--ask-call") {
                options.ask_call = true;
            } else if (name == "--charset") {
                if (!named_code_page(value))
                    throw HostError("--charset takes CP437 or LATIN1, not \"" + value +
                                    "\"");
                options.charset = value;
            } else if (name == "--site") {
                options.site = value;
            } else if (name == "--call") {
                options.call = value;
            } else if (name == "--idle") {
                options.idle_limit = seconds(name, value);
            } else if (name == "--time-limit") {
                options.host.time_limit = seconds(name, value);
            } else if (name == "--eol") {
                options.eol = line_end(value);
            } else if (name == "--log") {
                options.log_file = value;
            } else {
                return false;
            }
            return true;
        });
    if (at < args.size())
        throw HostError("session takes no argument \"" + args[at] + "\"");
    if (options.site.empty())
        throw HostError("session needs --site DIR");
    return options;
}

CommandOptions parse_command(const std::vector<std::string>& args) {
    CommandOptions options;
    options.host.time_limit = default_time_limit;
    bool have_call = false;
    std::size_t at = read_options(args, 1, "command", {}, [&](auto& name, auto& value) {
        if (name == "--site") {
            options.site = value;
        } else if (name == "--call") {
            options.call = value;
            have_call = true;
        } else if (name == "--time-limit") {
            options.host.time_limit = seconds(name, value);
        } else if (name == "--eol") {
            options.eol = line_end(value);
        } else if (name == "--log") {
            options.log_file = value;
        } else {
            return false;
        }
        return true;
    });
    if (options.site.empty())
        throw HostError("command needs --site DIR");
    if (!have_call)
        throw HostError("command needs --call CALL");
    options.words.assign(args.begin() + static_cast<long>(at), args.end());
    if (options.words.empty())
        throw HostError("command needs the words of a command");
    return options;
}

}  // namespace

std::string usage_text() {
    return "Usage:\n"
           "  bbshost session --site DIR [--call CALL] [--ask-call] [--idle SECONDS]\n"
           "                  [--time-limit SECONDS] [--eol crlf|cr|lf] [--raw]\n"
           "                  [--charset CP437|LATIN1] [--log FILE]\n"
           "      Serve one connected user on standard input and output. Without\n"
           "      --call the first input line is the callsign (CALL-SSID); --ask-call\n"
           "      asks for it first. Telnet is understood unless --raw is given.\n"
           "  bbshost command --site DIR --call CALL [--time-limit SECONDS]\n"
           "                  [--eol crlf|cr|lf] [--log FILE] WORD...\n"
           "      Run one command as a session would; the reply goes to standard "
           "output.\n"
           "  bbshost run-door [--site DIR] [--time-limit SECONDS] FILE [ARG...]\n"
           "      Run a door file with the batch arguments %1 to %9.\n"
           "  bbshost --help | --version\n"
           "\n"
           "Defaults: --idle 600 (ten minutes, for input and for output the user does\n"
           "not take), --time-limit 60 for each command's whole run, --eol crlf, texts\n"
           "sent as stored.\n"
           "--log FILE appends the sysop's log (bbshost's own lines and the\n"
           "programs' console) to FILE instead of standard error, which under inetd or\n"
           "ax25d is the user's connection. Programs named in door files, and vorlen, "
           "are looked for in\n"
           "bbshost's own directory, then along PATH.\n";
}

Invocation parse_invocation(const std::vector<std::string>& args) {
    Invocation invocation;
    if (args.empty())
        throw HostError("no mode given; bbshost --help shows the usage");
    const std::string& mode = args.front();
    if (mode == "--help" || mode == "-h" || mode == "help") {
        if (args.size() != 1)
            throw HostError("--help takes nothing after it");
        invocation.mode = Mode::Help;
    } else if (mode == "--version") {
        if (args.size() != 1)
            throw HostError("--version takes nothing after it");
        invocation.mode = Mode::Version;
    } else if (mode == "run-door") {
        invocation.mode = Mode::RunDoor;
        invocation.run_door = parse_run_door(args);
    } else if (mode == "session") {
        invocation.mode = Mode::Session;
        invocation.session = parse_session(args);
    } else if (mode == "command") {
        invocation.mode = Mode::Command;
        invocation.command = parse_command(args);
    } else {
        throw HostError("unknown mode \"" + mode + "\"; bbshost --help shows the usage");
    }
    return invocation;
}

}  // namespace quelvan::host
