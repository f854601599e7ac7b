/*
 * Turns the lines of a door batch file into a list of COPY and program steps without running any
 * of them. plan_door walks the lines as DOS would, following each GOTO while planning, and hands
 * the rest to plan_copy and plan_program, which fill in the arguments through substitute. Whatever
 * is not supported ends in refuse, which throws with the line number, so a caller gets either the
 * whole plan or none. Lines that are jumped over or follow an EXIT are not checked.
 */
#include "host/batch.h"

#include <algorithm>
#include <set>

#include "common/text.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string_view strip_trailing_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The first word of `text` (up to a blank or tab) and what follows it.
std::pair<std::string_view, std::string_view> first_word(std::string_view text) {
    // The rest keeps its leading blanks: "PROG A B" gives "PROG" and " A B".
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end]))
        ++end;
    return {text.substr(0, end), text.substr(end)};
}

std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    // Blanks are skipped before each word, so runs of them and blanks at either end never give an
    // empty word, and blank text gives an empty list.
    for (text = skip_blanks(text); !text.empty(); text = skip_blanks(text)) {
        auto [word, rest] = first_word(text);
        words.emplace_back(word);
        text = rest;
    }
    return words;
}

// Never returns, so the callers may rely on what they have just checked, such as names[1] existing
// after the count.
[[noreturn]] void refuse(std::size_t line, const std::string& why) {
    throw HostError("line " + std::to_string(line) + ": " + why);
}

// The label a line defines (its first word after ":"), or nothing when the
// line is no label. DOS compares labels without regard to case.
bool label_of(std::string_view line, std::string& label) {
    line = skip_blanks(line);
    if (line.empty() || line.front() != ':')
        return false;
    // ": start here" defines START. The label is written only when the answer is true, and a lone
    // ":" gives true with an empty label.
    label = upper(first_word(skip_blanks(line.substr(1))).first);
    return true;
}

// Commands of the DOS command interpreter that never appear in a door file.
// Named here so that such a line is refused as what it is, rather than
// taken for a program of that name.
bool is_other_dos_command(const std::string& word) {
    // The words are in upper case, so the caller must pass an upper-cased word. GOTO, ECHO, EXIT
    // and COPY are missing because plan_door handles them first.
    static const std::set<std::string> words = {
        "BREAK",  "CALL",     "CD",   "CHDIR", "CHCP",   "CHOICE", "CLS",
        "CTTY",   "DATE",     "DEL",  "DIR",   "ERASE",  "FOR",    "IF",
        "LH",     "LOADHIGH", "MD",   "MKDIR", "MOVE",   "PATH",   "PAUSE",
        "PROMPT", "RD",       "REM",  "REN",   "RENAME", "RMDIR",  "SET",
        "SHIFT",  "TIME",     "TYPE", "VER",   "VERIFY", "VOL"};
    return words.count(word) != 0;
}

bool has_any(std::string_view text, std::string_view chars) {
    return text.find_first_of(chars) != std::string_view::npos;
}

CopyStep plan_copy(std::string_view operands, const std::vector<std::string>& args,
                   std::size_t line) {
    CopyStep step;
    step.line = line;
    if (has_any(operands, "<|"))
        refuse(line, "COPY takes no input redirection or pipe");
    std::string_view files = operands;
    // The line is split before the arguments go in, so a ">" inside an argument does not start a
    // redirection. "A B >OUT" gives the files "A B " and the target "OUT".
    std::size_t arrow = operands.find('>');
    if (arrow != std::string_view::npos) {
        files = operands.substr(0, arrow);
        std::string_view target = operands.substr(arrow + 1);
        // With ">>" the second mark is the first character of target, so appending is refused here
        // too.
        if (has_any(target, ">"))
            refuse(line, "COPY output can only be sent to one new file");
        auto redirect = words_of(substitute(target, args, line));
        if (redirect.size() != 1)
            refuse(line, "COPY output redirection needs one file name");
        step.redirect = redirect.front();
    }
    // Words are counted after substitution: when %1 is "A B", "COPY %1 C" has three names and is
    // refused.
    auto names = words_of(substitute(files, args, line));
    if (names.size() != 2)
        refuse(line, "COPY needs exactly a source and a target file");
    step.source = names[0];
    step.target = names[1];
    for (const std::string* name : {&step.source, &step.target, &step.redirect}) {
        // An empty redirect means that none was given. The other two cannot be empty, as words_of
        // gives no empty words.
        if (name == &step.redirect && name->empty())
            continue;
        if (contains(*name, "+"))
            refuse(line, "COPY does not join files (\"+\")");
        if (!is_plain_name(*name)) {
            refuse(line, "COPY works on files of the working directory only, not \"" +
                             *name + "\"");
        }
    }
    return step;
}

ProgramStep plan_program(std::string_view command, const std::vector<std::string>& args,
                         std::size_t line) {
    auto [name, tail] = first_word(command);
    // Looks at the line as written, so these characters in an argument are plain text of the tail.
    if (has_any(command, "<>|")) {
        refuse(line, "redirection and pipes are not supported on a program line");
    }
    if (has_any(name, "%"))
        refuse(line, "a program name cannot come from a batch argument");
    ProgramStep step;
    step.line = line;
    step.name = std::string(name);
    step.tail = substitute(tail, args, line);
    return step;
}

}  // namespace

// Replaces %1 to %9 in one pass; inserted text is not searched for further marks. Only one digit
// counts, so "%12" is the first argument followed by "2". A digit without an argument gives
// nothing, while "%0", "%%" and a "%" at the end are refused.
std::string substitute(std::string_view text, const std::vector<std::string>& args,
                       std::size_t line) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next < '1' || next > '9')
            refuse(line, "only %1 to %9 can stand for arguments");
        std::size_t index = static_cast<std::size_t>(next - '1');
        if (index < args.size())
            out += args[index];
        ++i;
    }
    return out;
}

std::vector<Step> plan_door(const std::vector<std::string>& lines,
                            const std::vector<std::string>& args) {
    if (args.size() > max_batch_args) {
        throw HostError("a door file takes at most 9 arguments");
    }
    std::vector<Step> steps;
    std::set<std::size_t> labels_reached;
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t number = at + 1;
        std::string_view text = skip_blanks(lines[at]);
        // Moved on before the line is handled, so that GOTO below can set its own place to go on
        // from.
        ++at;
        std::string label;
        if (text.empty() || label_of(text, label))
            continue;
        if (text.front() == '@')
            text = skip_blanks(text.substr(1));
        if (text.empty())
            continue;
        auto [word_view, rest] = first_word(text);
        std::string word = upper(word_view);
        std::string operands = std::string(strip_trailing_blanks(skip_blanks(rest)));

        if (word == "GOTO") {
            std::string_view target = first_word(operands).first;
            if (!target.empty() && target.front() == ':')
                target.remove_prefix(1);
            if (target.empty())
                refuse(number, "GOTO needs a label");
            std::string wanted = upper(target);
            // The search starts at the top of the file, so a jump may go backwards and the first
            // of two equal labels wins.
            auto found =
                std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                    std::string name;
                    return label_of(l, name) && name == wanted;
                });
            if (found == lines.end())
                refuse(number, "label \"" + wanted + "\" not found");
            std::size_t label_index = static_cast<std::size_t>(found - lines.begin());
            // No line here is conditional, so what follows a label is the same each time, and a
            // second jump to it would repeat forever. For ":A", "PROG", "GOTO A" the first jump is
            // taken and the second refused. This also makes the walk end.
            if (!labels_reached.insert(label_index).second) {
                refuse(number, "GOTO " + wanted + " would run the door file in a loop");
            }
            at = label_index + 1;
        } else if (word == "ECHO") {
            if (upper(operands) != "OFF")
                refuse(number, "only ECHO OFF is supported");
        } else if (word == "EXIT") {
            if (!operands.empty())
                refuse(number, "EXIT takes nothing after it");
            // Leaves the while loop; running off the last line ends the plan in the same way.
            break;
        } else if (word == "COPY") {
            steps.emplace_back(plan_copy(operands, args, number));
        } else if (is_other_dos_command(word)) {
            refuse(number,
                   "the batch command " + word + " is not supported in a door file");
        } else {
            // Gets text and not operands, so the program's tail keeps its blanks as they were
            // written.
            steps.emplace_back(plan_program(text, args, number));
        }
    }
    return steps;
}

}  // namespace quelvan::host
