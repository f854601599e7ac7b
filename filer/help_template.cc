#include "filer/help_template.h"

#include "common/text.h"

namespace quelvan::filer {

namespace {

struct HelpLine {
    const char* command;  // as the user types it, with what it takes
    const char* does;
};

// The commands of the server, in the order HELP shows them.
constexpr HelpLine kServerCommands[] = {
    {"WHAT words", "find texts whose subject holds the words"},
    {"FROM call", "find texts sent in by a call sign"},
    {"FIND words", "narrow the last result to texts holding the words"},
    {"READ n n n", "read texts by their numbers"},
    {"NEXT", "read the next text of the last result"},
    {"LIST n", "list the newest n texts"},
    {"MORE", "go on with the last listing"},
    {"MINE words", "list the new texts that hold your words"},
    {"INFO", "about this server"},
    {"DOOR EXIT", "close this database"},
};

// The column the descriptions start in, counted from 0.
constexpr std::size_t kDoesColumn = 16;

}  // namespace

std::string database_help_text(const std::string& name, const std::string& description) {
    std::string text = name + ": " + description + "\r\n\r\n";
    for (const HelpLine& line : kServerCommands)
        text += pad_right(line.command, kDoesColumn) + line.does + "\r\n";
    return text;
}

}  // namespace quelvan::filer
