// The command line of a tool with subcommands (dbfile, bbshost): a table
// says which subcommands there are and, for each, its flags and how many
// words it takes; parse() gives the values read or the one mistake found.
//
// A flag takes its value as the next argument (whatever that is) or after
// "=" (--from=N0CALL); a switch takes none; a number is read as seconds or
// the like and must lie in its range. Values are checked as they are read,
// so the first mistake on the line is the one named. The texts of the
// mistakes are the tool's own: the table gives them, with "{command}" for
// the subcommand as written, "{arg}" for the argument as written, "{flag}"
// for the flag's name and "{word}" for the first word too many.
#pragma once

#include <cstddef>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quelvan::command_line {

enum class Kind { Text, Switch, Number };

// The numbers a Number flag takes: from `min` (or just above it) to `max`.
struct Range {
    double min = 0;
    bool above_min = false;  // `min` itself is refused
    double max = 0;
    bool holds(double value) const;
};

struct Flag {
    std::string name;  // "--wait"
    Kind kind = Kind::Text;
    Range range;  // Number
    // Text: the values taken; nullptr takes every one.
    bool (*accepts)(const std::string& value) = nullptr;
    // What follows the name when a value is refused: `--eol takes crlf, cr
    // or lf, not "x"` comes of "takes crlf, cr or lf, not".
    std::string refusal;
};

Flag text(std::string name);
Flag text(std::string name, bool (*accepts)(const std::string&), std::string refusal);
Flag switch_flag(std::string name);
Flag number(std::string name, Range range, std::string refusal);

// How a tool's subcommands tell options from words.
struct Grammar {
    // "-v" is an option (else only what begins with "--" is, and "-v" is
    // a word).
    bool single_dash_options = false;
    // Options stand before the words: the first word, or "--", ends them,
    // and every argument after that is a word. Otherwise options and words
    // come in any order.
    bool options_first = false;
    // An option the subcommand does not know; {command}, {arg}, {flag}.
    std::string unknown_option;
    // An unknown option is read as one with a value, and "{flag} needs a
    // value" said for it when there is none, before it is refused.
    bool unknown_takes_value = false;
    // A switch written with "=": its text, or "" to refuse it as an
    // unknown option.
    std::string switch_with_value;
};

constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

struct Subcommand {
    std::vector<std::string> names;  // the first is the name, the rest aliases
    int id = 0;                      // the tool's own number for it
    // nullptr: it takes no option, and every argument after it is a word.
    const Grammar* grammar = nullptr;
    std::vector<Flag> flags;
    std::size_t min_words = 0;
    std::size_t max_words = kAnyNumber;
    std::string too_few;   // {command}; "" when not checked here
    std::string too_many;  // {command}, {word}; "" when not checked here
};

struct Tool {
    std::string no_command;       // nothing given
    std::string unknown_command;  // {command}
    std::vector<Subcommand> subcommands;
    const Subcommand* find(const std::string& name) const;
};

// What a command line says.
struct Parsed {
    // Points into the table, which must outlive it; nullptr when `error` was
    // set before a subcommand was found.
    const Subcommand* command = nullptr;
    std::vector<std::string> words;
    std::map<std::string, std::string> values;  // "--name" -> the last value given
    std::set<std::string> switches;             // "--fix"
    std::map<std::string, double> numbers;      // the Number flags given, read
    std::string error;                          // "" when the line can be used

    bool has(const std::string& flag) const { return values.count(flag) > 0; }
    std::string value(const std::string& flag) const;
    double number(const std::string& flag, double fallback) const;
};

// Reads the arguments after the program name.
Parsed parse(const Tool& tool, const std::vector<std::string>& args);

// The number as the usage texts and messages write it: 10, 2.5, 600.
std::string number_text(double value);

}  // namespace quelvan::command_line
