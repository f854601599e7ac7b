// The server's start-up after the request is parsed: reply and state file
// names, QUELVAN.CFG and the database's section, the trailer, the user's
// door file and the stale-state-file check.
#pragma once

#include "server/site.h"

namespace quelvan::server {

enum class StartOutcome {
    Ready,           // dispatch the command
    NotConfigured,   // QUELVAN.CFG is missing: status "NCFG"
    EndMarkerFirst,  // no section for the database: status reply, empty word
    NoDoor,          // no door file: the database is now "NONE"
};

// Fills `site` from the request and the files, in start-up order. The old
// reply file is deleted first.
StartOutcome start_up(const Request& request, Env& env, Site& site);

// The reply tail: trailer text and CR LF, then the database name, a blank
// and the tail line. The trailer text is the trailer file without its
// final line end (files of three bytes or fewer give none), with its line
// ends written as CR LF. Without `has_tail` (line 5 is NONE) the
// database name and its blank are left out too.
std::string reply_tail(std::string_view trailer_bytes, const std::string& database,
                       const std::string& tail_line, bool has_tail);

}  // namespace quelvan::server
