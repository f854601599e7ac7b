/*
 * Checks a command line against a tool's table of subcommands, flags and word limits. parse()
 * finds the subcommand by args[0], then read_arguments() sorts the rest into switches, values and
 * plain words, with take_value() checking what a flag was given. The first mistake ends the
 * reading and is left in parsed.error as finished text, so that must be tested before the rest is
 * used.
 */
#include "common/command_line.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace quelvan::command_line {

namespace {

// The text of a mistake: `form` with its placeholders filled in. The
// values are put in as they are, never read for placeholders themselves.
std::string fill(const std::string& form, const std::string& command,
                 const std::string& arg = "", const std::string& flag = "",
                 const std::string& word = "") {
    const std::pair<const char*, const std::string*> holes[] = {
        {"{command}", &command}, {"{arg}", &arg}, {"{flag}", &flag}, {"{word}", &word}};
    std::string text;
    // A brace that opens no known hole goes over as an ordinary character: "{x} {command}" with
    // command "run" gives "{x} run".
    for (std::size_t at = 0; at < form.size();) {
        bool filled = false;
        for (const auto& [hole, value] : holes) {
            std::string_view name(hole);
            if (form.compare(at, name.size(), name) == 0) {
                text += *value;
                at += name.size();
                filled = true;
                break;
            }
        }
        if (!filled)
            text += form[at++];
    }
    return text;
}

// A lone "-" is a plain word under either rule. With single_dash_options a negative number such as
// "-5" counts as an option.
bool is_option(const Grammar& grammar, const std::string& arg) {
    if (grammar.single_dash_options)
        return arg.size() > 1 && arg[0] == '-';
    return arg.compare(0, 2, "--") == 0;
}

const Flag* flag_of(const Subcommand& command, const std::string& name) {
    for (const auto& flag : command.flags) {
        if (flag.name == name)
            return &flag;
    }
    return nullptr;
}

// Checks `value` for `flag` and keeps it; returns the mistake, or "".
std::string take_value(const Flag& flag, const std::string& value, Parsed& parsed) {
    // Kept before the check, so a refused value stands here beside the error; a flag given twice
    // keeps the later value.
    parsed.values[flag.name] = value;
    std::string refused = flag.name + " " + flag.refusal + " \"" + value + "\"";
    if (flag.kind == Kind::Number) {
        char* end = nullptr;
        double number = std::strtod(value.c_str(), &end);
        // strtod stops at the first character it cannot use, so "12x" leaves end at "x" and is
        // refused. An empty value leaves end at the terminator and needs its own test.
        if (value.empty() || *end != '\0' || !flag.range.holds(number))
            return refused;
        parsed.numbers[flag.name] = number;
    } else if (flag.accepts != nullptr && !flag.accepts(value)) {
        return refused;
    }
    return "";
}

// Reads the arguments after the subcommand word, `args[1]` on.
void read_arguments(const Subcommand& command, const std::vector<std::string>& args,
                    Parsed& parsed) {
    const std::string& written = args[0];
    const Grammar* grammar = command.grammar;
    // Without a grammar every argument is a word; starting out true also keeps the null grammar
    // from being dereferenced below.
    bool options_ended = grammar == nullptr;
    for (std::size_t at = 1; at < args.size() && parsed.error.empty();) {
        const std::string& arg = args[at];
        if (!options_ended && grammar->options_first && arg == "--") {
            options_ended = true;
            ++at;
            continue;
        }
        if (options_ended || !is_option(*grammar, arg)) {
            // With options_first the first plain word closes the options, so in "run a --x" the
            // "--x" is a word too; otherwise the two may mix.
            options_ended = options_ended || grammar->options_first;
            parsed.words.push_back(arg);
            ++at;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const Flag* flag = flag_of(command, name);
        const std::string unknown = fill(grammar->unknown_option, written, arg, name);
        if (flag != nullptr && flag->kind == Kind::Switch) {
            if (equals == std::string::npos)
                parsed.switches.insert(name);
            else if (!grammar->switch_with_value.empty())
                parsed.error = fill(grammar->switch_with_value, written, arg, name);
            else
                parsed.error = unknown;
            ++at;
            continue;
        }
        if (flag == nullptr && !grammar->unknown_takes_value) {
            parsed.error = unknown;
            break;
        }
        // With unknown_takes_value an unknown option gets this far as well; as the last argument,
        // without "=", it is reported as lacking a value, not as unknown.
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            at += 1;
        } else if (at + 1 < args.size()) {
            // Taken whatever it looks like: "--call --site" gives --call the value "--site".
            value = args[at + 1];
            at += 2;
        } else {
            parsed.error = name + " needs a value";
            break;
        }
        parsed.error = flag == nullptr ? unknown : take_value(*flag, value, parsed);
    }
    if (!parsed.error.empty())
        return;
    // An empty message turns its limit off, so without an error the word count may still lie
    // outside min_words and max_words.
    if (parsed.words.size() < command.min_words && !command.too_few.empty()) {
        parsed.error = fill(command.too_few, written);
    } else if (parsed.words.size() > command.max_words && !command.too_many.empty()) {
        parsed.error =
            fill(command.too_many, written, "", "", parsed.words[command.max_words]);
    }
}

}  // namespace

bool Range::holds(double value) const {
    // max itself is allowed: with min 0 and max 10, 10 holds, and 0 holds only without above_min.
    // strtod also reads "inf", which an infinite max would let through.
    if (!std::isfinite(value) || value > max)
        return false;
    return above_min ? value > min : value >= min;
}

Flag text(std::string name) {
    Flag flag;
    flag.name = std::move(name);
    return flag;
}

Flag text(std::string name, bool (*accepts)(const std::string&), std::string refusal) {
    Flag flag = text(std::move(name));
    flag.accepts = accepts;
    flag.refusal = std::move(refusal);
    return flag;
}

Flag switch_flag(std::string name) {
    Flag flag = text(std::move(name));
    flag.kind = Kind::Switch;
    return flag;
}

Flag number(std::string name, Range range, std::string refusal) {
    Flag flag = text(std::move(name));
    flag.kind = Kind::Number;
    flag.range = range;
    flag.refusal = std::move(refusal);
    return flag;
}

const Subcommand* Tool::find(const std::string& name) const {
    for (const auto& command : subcommands) {
        for (const auto& spelling : command.names) {
            if (spelling == name)
                return &command;
        }
    }
    return nullptr;
}

// A flag left out and one given as "--x=" both read as "".
std::string Parsed::value(const std::string& flag) const {
    auto found = values.find(flag);
    return found == values.end() ? "" : found->second;
}

double Parsed::number(const std::string& flag, double fallback) const {
    auto found = numbers.find(flag);
    return found == numbers.end() ? fallback : found->second;
}

Parsed parse(const Tool& tool, const std::vector<std::string>& args) {
    Parsed parsed;
    if (args.empty()) {
        parsed.error = tool.no_command;
        return parsed;
    }
    // Points into the tool's table, so the tool must outlive the Parsed.
    parsed.command = tool.find(args[0]);
    if (parsed.command == nullptr) {
        parsed.error = fill(tool.unknown_command, args[0]);
        return parsed;
    }
    read_arguments(*parsed.command, args, parsed);
    return parsed;
}

std::string number_text(double value) {
    std::ostringstream text;
    // Fifteen significant digits keep 0.1 as "0.1", where seventeen would show
    // 0.10000000000000001.
    text.precision(15);
    text << value;
    return text.str();
}

}  // namespace quelvan::command_line
