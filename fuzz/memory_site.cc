/*
 * Sets up a fixed site, runs one server request on it and checks the files that are left. The
 * caller owns the MemoryFiles that all three steps work on. It must fill the site, put in its own
 * input, copy the result as the "before" state and only then run the request, because the checks
 * tell written files from untouched ones by comparing with that copy.
 */
#include "fuzz/memory_site.h"

#include "common/clock.h"
#include "common/console.h"
#include "common/files.h"
#include "fakes/site_text.h"
#include "fuzz/check.h"
#include "server/server.h"

namespace quelvan::fuzz {

namespace {

using fakes::crlf;

// What the programs write to the console is not looked at.
using QuietConsole = RecordingConsole;

// Every line end of a file the server wrote is CR LF. The no-door
// section's last line is the only exception, and only the door manager
// writes it.
void check_crlf(const std::string& bytes) {
    // Both directions are tested, so a lone CR fails as well as a lone LF. Text without any line
    // end passes.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n')
            FUZZ_CHECK(i > 0 && bytes[i - 1] == '\r');
        if (bytes[i] == '\r')
            FUZZ_CHECK(i + 1 < bytes.size() && bytes[i + 1] == '\n');
    }
}

}  // namespace

void fill_site(fakes::MemoryFiles& files) {
    files.files["QUELVAN.CFG"] =
        crlf({"Fuzz Site", " ", "DOORS/", "20", "Enjoy", "TECH DB/", "1000", "EOF"});
    files.files["DB/TECH0.IDX"] = crlf({
        ".000   N0CALL,        First text",
        ".001   G4XYZ,         Antenna notes",
        ".002   N0CALL,        Tuner build",
        ".003   DL1ABC,        Antenna tuner",
    });
    files.files["DB/TECH1.IDX"] = crlf({
        ".100   W1AW,          Propagation",
        ".101   N0CALL,        More antenna work",
    });
    files.files["DB/TECH.000"] = crlf({"The first text."});
    files.files["DB/TECH.001"] = crlf({"An antenna and a tuner."});
    // Put in as raw text and not through crlf, so its only line just stops.
    files.files["DB/TECH.002"] = "A tuner without a line end";
    files.files["DB/TECH.100"] = crlf({"Propagation today.", "", "Second part."});
    // Agrees with the highest index entry, .101 in TECH1.IDX; the two should change together.
    files.files["LASTTECH"] = crlf({"101"});
    files.files["DOORS/U.BAT"] = fakes::door_file_text(
        "TECH", {fakes::door_record("TECH", "3", ".001", "ANTENNA")});
    files.files["U.NXT"] = crlf({"U", "TECH", ".000", ".001", ".002", ".100"});
    files.files["U.MOR"] = crlf({"U", "TECH", " 101 ", " 1 ", " 0 "});
}

int run_request(fakes::MemoryFiles& files, std::string_view tail) {
    // A fixed time keeps a run repeatable for the same input.
    FixedClock clock(LocalTime{2024, 5, 17, 14, 3, 9});
    QuietConsole console;
    Env env{files, clock, console};
    return server::run_server(tail, env);
}

void check_site_after(fakes::MemoryFiles& files, const fakes::MemoryFiles& before,
                      int status) {
    FUZZ_CHECK(status == 0 || status == 1);
    for (const char* name : {"U.OUT", "U.NXT", "U.MOR", "DOORS/U.BAT"}) {
        auto found = files.files.find(name);
        if (found == files.files.end())
            continue;
        auto old = before.files.find(name);
        // A file with the same bytes as before counts as not written. The input may have put a
        // lone LF into U.NXT, and that is no failure of the run unless the run changed the file.
        if (old == before.files.end() || old->second != found->second)
            check_crlf(found->second);
    }
    // After status 1 only the line ends count; a reply and whole state files are asked of status 0
    // alone.
    if (status != 0)
        return;
    FUZZ_CHECK(files.files.count("U.OUT") == 1);
    for (const char* name : {"U.NXT", "U.MOR"}) {
        auto found = files.files.find(name);
        if (found == files.files.end())
            continue;
        auto old = before.files.find(name);
        if (old != before.files.end() && old->second == found->second)
            continue;
        // A state file that the run wrote is whole: its owner lines first.
        auto lines = FileSystem::split_lines(found->second);
        // The size is tested first, so that lines[0] and lines[1] exist when they are compared.
        FUZZ_CHECK(lines.size() >= 2 && lines[0] == "U" && lines[1] == "TECH");
    }
}

}  // namespace quelvan::fuzz
