// Whole door-manager runs in memory. The first byte picks the command, the
// second whether the rest of the input is the user's door file or
// VORLEN.CFG. Every run ends normally, through the error handler or as an
// incomplete request; after a GOTO or EXIT that ended normally the door
// file reads back with its GOTO line first and its section complete; and
// the reply is CR LF text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/console.h"
#include "common/env.h"
#include "common/files.h"
#include "door/door_manager.h"
#include "fakes/memory_files.h"
#include "fakes/site_text.h"
#include "fuzz/check.h"

namespace {

const char* const kCommands[] = {
    "@U <U> *GOTO TECH", "@U <U> *GOTO WX ANTENNA TUNER",
    "@U <U> *EXIT",      "@U <U> *INFO",
    "@U <U> *I",         "@U <U> *HELP",
    "@U <U> *GOTO NONE", "@U <U> *GOTO TECHNICAL A B C D E F",
};

// What the programs write to the console is not looked at.
using QuietConsole = quelvan::RecordingConsole;

using quelvan::fakes::crlf;

bool ends_with(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::string command =
        kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
    const bool config = data[1] % 2 == 1;
    std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);

    quelvan::fakes::MemoryFiles files;
    files.files["VORLEN.CFG"] = crlf({"Fuzz BBS", "DOORS/", "TECH  Technical notes",
                                      "QUELVAN", "WX  Weather", "quelvan", "EOF"});
    files.files["DOORS/U.BAT"] = quelvan::fakes::door_file_text(
        "TECH", {quelvan::fakes::door_record("TECH", "3", ".001", "ANTENNA"),
                 quelvan::fakes::door_record("WX")});
    files.files[config ? "VORLEN.CFG" : "DOORS/U.BAT"] = rest;
    files.files["VORLEN.REP"] = crlf({"Help text"});

    QuietConsole console;
    quelvan::FixedClock clock(quelvan::LocalTime{2024, 5, 17, 14, 3, 9});
    quelvan::Env env{files, clock, console};
    int status = quelvan::door::run_door_manager(command, env);
    FUZZ_CHECK(status == 0 || status == 1 || status == 2);
    if (status != 0)
        return 0;
    auto reply = files.files.find("U.OUT");
    FUZZ_CHECK(reply != files.files.end());
    const std::string& text = reply->second;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
    }
    const bool rewrites = command.find("*GOTO") != std::string::npos ||
                          command.find("*EXIT") != std::string::npos;
    auto door = files.files.find("DOORS/U.BAT");
    if (rewrites && door != files.files.end() && (config || door->second != rest)) {
        auto lines = quelvan::FileSystem::split_lines(door->second);
        FUZZ_CHECK(!lines.empty() && lines[0].rfind("@GOTO ", 0) == 0);
        FUZZ_CHECK(ends_with(door->second, "\r\nEXIT\r\n") ||
                   ends_with(door->second, "\r\n@EXIT"));
    }
    return 0;
}
