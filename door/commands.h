// The door commands: INFO, GOTO, EXIT, help and the status reply.
#pragma once

#include <string_view>

#include "common/console.h"
#include "common/files.h"
#include "common/reply.h"
#include "common/request_line.h"
#include "formats/vorlen_config.h"

namespace quelvan::door {

// What a command works with; built once by the start-up.
struct Session {
    const Request& request;
    const formats::VorlenConfig& config;
    FileSystem& files;
    Console& console;
    ReplyWriter& reply;
};

// Runs the request's command by the command table; a command it does not
// hold gets the status reply.
void run_command(const Session& session);

// The databases and the user's personal configuration. A non-empty
// `header` stands in place of the title line.
void info(const Session& session, std::string_view header = {});

// Opens the door of the database named by argument word 1.
void open_door(const Session& session);

// Closes the user's door.
void close_door(const Session& session);

// The reply to an unrecognised command, or to a run without VORLEN.CFG when
// `not_configured` is set.
void status_reply(ReplyWriter& reply, bool not_configured);

}  // namespace quelvan::door
