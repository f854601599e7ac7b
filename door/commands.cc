#include "door/commands.h"

#include <string>

#include "common/text.h"
#include "door/banner.h"
#include "door/door_file.h"
#include "door/help.h"

namespace quelvan::door {

namespace {

// The listing shows this many record slots (2 to 20).
constexpr std::size_t last_slot_listed = 20;

DoorFile read_users_door(const Session& session) {
    return read_door_file(session.files, session.config.door_dir, session.request.door,
                          session.config.databases);
}

std::string users_door_path(const Session& session) {
    return door_file_path(session.config.door_dir, session.request.door);
}

// A hand-made door file can hold more record lines than there are slots;
// the rewrite keeps the first 99, and the sysop is told.
void report_left_out(const Session& session, const DoorFile& door) {
    if (door.records_left_out == 0)
        return;
    session.console.line("*** Vorlen *** " + users_door_path(session) +
                         " held more than " + std::to_string(max_records) +
                         " configuration records; " +
                         std::to_string(door.records_left_out) + " were dropped");
}

}  // namespace

void info(const Session& session, std::string_view header) {
    ReplyWriter& reply = session.reply;
    reply.start_new();
    if (!header.empty()) {
        reply.line(header);
    } else {
        reply.line("Vorlen configuration for the " + session.config.bbs_name + " BBS:");
    }
    reply.line("");
    reply.line("Databases available through Vorlen are:");
    reply.line("");
    reply.line("Name                             Description");
    for (const auto& database : session.config.databases)
        reply.line(database.line);
    reply.line("");

    const DoorFile door = read_users_door(session);
    reply.line("Personal configuration for " + session.request.door + ":");
    reply.line("");
    if (door.door_is_open()) {
        reply.line("The " + door.open_door + " database door is presently open");
        reply.line("");
    } else {
        reply.line("No database is presently open");
    }
    if (!door.goto_line.empty()) {
        reply.line("The following configurations are valid");
        reply.line("");
        reply.line("Name-Used- -Last file-    -Current search string-");
    } else {
        reply.line("No configurations have been entered");
    }
    for (std::size_t slot = 2; slot <= last_slot_listed; ++slot) {
        if (!door.slot(slot).empty())
            reply.line(door.slot(slot));
    }
    reply.line("");
    reply.line(banner);
    reply.close();
}

void open_door(const Session& session) {
    const DoorFile door = read_users_door(session);
    const std::string previous = door.present ? door.open_door : std::string(no_door);
    const std::string& word = session.request.args[0];
    const auto& table = session.config.databases;

    const std::size_t position = find_database(table, word);
    if (position == 0) {
        info(session,
             "You have not selected a valid database !\r\n"
             "Help is available by entering DOOR HELP at this time\r\n"
             "or enter GOTO one of the following database names");
        return;
    }

    const OpenedDoor opened =
        open_door_text(door, table, position, word, session.request.args);
    write_door_file(session.files, users_door_path(session), opened.text);
    report_left_out(session, door);

    const std::string name = database_name(table[position - 1]);
    ReplyWriter& reply = session.reply;
    reply.start_new();
    if (previous != no_door && previous != name) {
        reply.line("The " + previous + " database door has been closed");
    }
    reply.line("The " + name + " database door has been opened by " +
               session.request.door + "   ( " + opened.use_count + " times)");
    reply.close();
}

void close_door(const Session& session) {
    const DoorFile door = read_users_door(session);
    write_door_file(session.files, users_door_path(session),
                    closed_door_text(door, session.config.databases));
    report_left_out(session, door);

    ReplyWriter& reply = session.reply;
    reply.start_new();
    if (door.door_is_open()) {
        reply.line("The " + door.open_door + " database door has been closed");
    } else {
        reply.line("No database was open, Enter DOOR I for those available");
    }
    reply.close();
}

void status_reply(ReplyWriter& reply, bool not_configured) {
    reply.start_new();
    if (not_configured) {
        reply.line("The sysop has not configured this program");
    } else {
        reply.line("*** What?");
        reply.line("DOOR ? for help");
    }
    reply.close();
}

void run_command(const Session& session) {
    const std::string& command = session.request.command;
    const bool has_word = !session.request.args[0].empty();
    if (command.empty() || command == "?" || command == "H" || command == "HELP") {
        door_help(session.files, session.config.door_dir, session.reply);
    } else if (command == "I" || (command == "INFO" && !has_word)) {
        info(session);
    } else if (command == "GOTO") {
        open_door(session);
    } else if (command == "EXIT") {
        close_door(session);
    } else {
        status_reply(session.reply, false);
    }
}

}  // namespace quelvan::door
