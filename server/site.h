// Everything a command routine of the server reads: the request, the
// configuration, the door-file values and the derived file names. Built
// once by the start-up and read-only afterwards.
#pragma once

#include <string>

#include "common/clock.h"
#include "common/console.h"
#include "common/env.h"
#include "common/files.h"
#include "common/request_line.h"
#include "formats/door_file.h"
#include "formats/index_file.h"

namespace quelvan::server {

struct Site {
    Request request;  // database becomes kNoDoor when the door file is missing

    // File names in the current directory.
    std::string reply_file;          // reply base + ".OUT"
    std::string read_state_file;     // reply base + ".NXT"
    std::string listing_state_file;  // reply base + ".MOR"

    // QUELVAN.CFG
    std::string site_name;   // line 1
    std::string text_dir;    // line 2, prefix
    std::string door_dir;    // line 3, prefix
    float search_max = 5;    // line 4, at least 5
    std::string tail_line;   // line 5 ("" for kNoTailLine)
    std::string db_dir;      // the database's key line from column 5
    float top_block = 0;     // from the capacity line
    std::string reply_tail;  // trailer text + CR LF + database + " " + line 5

    // The user's door file.
    std::string last_file;     // columns 11-24, trailing blanks removed
    std::string saved_search;  // columns 25 on, or MINE's new string

    std::string db_tag;  // "Keso" + database name in lower case

    const std::string& database() const { return request.database; }
    const std::string& door() const { return request.door; }
    const std::string& arg(int n) const { return request.args[n - 1]; }  // 1 to 7
    formats::Database db() const { return {db_dir, request.database}; }
    std::string door_file() const {
        return formats::door_file_path(door_dir, request.door);
    }
};

// What a routine hands back to the dispatcher.
enum class Status { Unchanged, OK, NT, NM, NG };

}  // namespace quelvan::server
