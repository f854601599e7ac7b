// bbshost as an FBB PG program.
//
// FBB runs a PG program once for each line the user sends, in its PG
// folder, as `./NAME CALL-SSID LEVEL FLAGS RECORD WORD...`: the level is 0
// on the first call (the words are then those after the program's name on
// the line that started it) and one more on each call after; from level
// 1 on, the last word carries the line's CR, and an empty line is one word
// of a lone CR. Standard input is /dev/null; what the program writes on
// standard output reaches the user only once it has ended (each LF
// becomes CR LF, a lone CR is dropped), and its exit status says what FBB
// does next: 0 back to the BBS, 1 call again with the next level, 5 call
// again at the same level, 2 disconnect, 3 and 4 run the output as a BBS
// command. While it runs, the whole BBS waits.
//
// So each call is one line of a session: at level 0 the greeting (and the
// line that started it, when it had words), then the reply and the
// prompt; status 1 to be called again, 0 after BYE; never 2, 3 or 4. A
// failure of bbshost's own is a *** line for the user, a line on the log
// and status 1, so that BYE still leads back to the BBS.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/site.h"
#include "host/user_command.h"

namespace quelvan::host {

// How long each command may run unless the sysop says otherwise
// (--time-limit, or pg-time-limit in QUELVAN.SET): short, since the whole
// BBS waits for it.
constexpr double kPgTimeLimit = 10;

// FBB's exit statuses that bbshost gives.
constexpr int kPgBackToBbs = 0;
constexpr int kPgCallAgain = 1;

struct PgOptions {
    SiteRequest site;
    bool door = false;  // started as `door`: the first line is a DOOR command
    std::string call;   // CALL-SSID, as FBB gives it
    std::string level;  // 0 on the first call
    std::vector<std::string> words;  // the line's words, as FBB gives them
    std::optional<double> time_limit;
    std::string eol = "\n";  // FBB makes CR LF of each LF
    std::optional<std::string> charset;
    std::string log_file;  // --log; else QUELVAN.SET's, else standard error
    HostSettings host;
};

// The line that FBB's words stand for: joined by blanks, CR and other
// control bytes dropped.
std::string pg_line(const std::vector<std::string>& words);

// One call of FBB: writes what the user gets to `out_fd` and returns FBB's
// status for it. Never throws.
int run_pg(PgOptions& options, int out_fd);

}  // namespace quelvan::host
