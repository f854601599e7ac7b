/*
 * Carries out one door command for a user and writes the reply. run_command looks the command word
 * up in a table and calls its routine with the session, which supplies the request, configuration,
 * files, console and reply writer. The open database is remembered in the user's door file: GOTO
 * and EXIT read it, compute its new text, write it and then reply, while INFO just reads it.
 * Replies composed here run from start_new to close.
 */
#include "door/commands.h"

#include <string>

#include "common/file_rewrite.h"
#include "common/text.h"
#include "door/banner.h"
#include "door/door_slots.h"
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
    return formats::door_file_path(session.config.door_dir, session.request.door);
}

// The user's door file opened for a rewrite that reads it first: it is
// found and opened once, and left as it is when GOTO or EXIT would write
// it back byte for byte.
FileRewrite users_door_rewrite(const Session& session) {
    return FileRewrite(
        session.files, users_door_path(session), WriteMode::Replace,
        session.files.open_existing(session.config.door_dir,
                                    formats::door_file_name(session.request.door)));
}

// A hand-made door file can hold more record lines than there are slots;
// the rewrite keeps at most 99 records, and the sysop is told how many of
// the file's records it did not write back.
void report_dropped(const Session& session, const DoorFile& door, std::size_t dropped) {
    // Both conditions are needed: records dropped from a file that is not overfull are not
    // reported.
    if (!door.overfull() || dropped == 0)
        return;
    session.console.line("*** Vorlen *** " + users_door_path(session) +
                         " held more than " + std::to_string(max_records) +
                         " configuration records; " + std::to_string(dropped) +
                         " were dropped");
}

}  // namespace

// Lists the databases, then the user's own door state, without writing the file. A header that is
// not empty takes the place of the title line, which is how open_door puts its error text above
// the same listing.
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
    // Empty slots leave no line, and a record in a slot past the limit stays in the file without
    // being shown.
    for (std::size_t slot = 2; slot <= last_slot_listed; ++slot) {
        if (!door.slot(slot).empty())
            reply.line(door.slot(slot));
    }
    reply.line("");
    reply.line(banner);
    reply.close();
}

// Opens the database named by the first argument. The old state is read through the rewrite
// itself, so the new text is built from the same opened file that the rewrite is to replace.
void open_door(const Session& session) {
    FileRewrite rewrite = users_door_rewrite(session);
    const DoorFile door = read_door_file(rewrite.old(), session.config.databases);
    // Without a door file there is no earlier database, so the reply has none to report as closed.
    const std::string previous =
        door.present ? door.open_door : std::string(formats::kNoDoor);
    const std::string& word = session.request.args[0];
    const auto& table = session.config.databases;

    const std::size_t position = formats::find_database(table, word);
    // Positions count from 1, with 0 for no match, hence table[position - 1] further down. An
    // unknown name returns here, before write_door_file is reached.
    if (position == 0) {
        info(session,
             "You have not selected a valid database !\r\n"
             "Help is available by entering DOOR HELP at this time\r\n"
             "or enter GOTO one of the following database names");
        return;
    }

    const OpenedDoor opened =
        open_door_text(door, table, position, word, session.request.args);
    // The file is written before the reply is begun, so the user is told of the opened door after
    // the write call, not ahead of it.
    formats::write_door_file(rewrite, opened.text);
    report_dropped(session, door, opened.dropped);

    const std::string name = formats::database_name(table[position - 1]);
    ReplyWriter& reply = session.reply;
    reply.start_new();
    // Going from one database to another closes the first, and the reply says so; opening the one
    // already open gives just the line with its use count.
    if (previous != formats::kNoDoor && previous != name) {
        reply.line("The " + previous + " database door has been closed");
    }
    reply.line("The " + name + " database door has been opened by " +
               session.request.door + "   ( " + opened.use_count + " times)");
    reply.close();
}

// Goes through the same read, compute and write steps as open_door, even when no database is open;
// that case differs in the reply alone.
void close_door(const Session& session) {
    FileRewrite rewrite = users_door_rewrite(session);
    const DoorFile door = read_door_file(rewrite.old(), session.config.databases);
    const ClosedDoor closed = closed_door_text(door, session.config.databases);
    formats::write_door_file(rewrite, closed.text);
    report_dropped(session, door, closed.dropped);

    ReplyWriter& reply = session.reply;
    reply.start_new();
    // door still holds the state read before the write, so this asks whether there was anything to
    // close.
    if (door.door_is_open()) {
        reply.line("The " + door.open_door + " database door has been closed");
    } else {
        reply.line("No database was open, Enter DOOR I for those available");
    }
    reply.close();
}

// Replies when no routine runs: run_command passes false for a command it cannot match, and true
// selects the message about a missing configuration.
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

namespace {

// NoWord refuses a command that has a first argument. "INFO X" therefore gets the "*** What?"
// reply, while "I X" shows the listing and ignores the X.
enum class Needs { Anything, NoWord };

// A routine takes the session and nothing else; help and info_routine exist to fit door_help and
// info, which have other parameters, to that form.
struct Command {
    std::string_view word;
    Needs needs;
    void (*routine)(const Session&);
};

void help(const Session& session) {
    door_help(session.files, session.config.door_dir, session.reply);
}

void info_routine(const Session& session) {
    info(session);
}

// The command words the door manager knows; an empty command is help.
const Command commands[] = {
    {"", Needs::Anything, help},          {"?", Needs::Anything, help},
    {"H", Needs::Anything, help},         {"HELP", Needs::Anything, help},
    {"I", Needs::Anything, info_routine}, {"INFO", Needs::NoWord, info_routine},
    {"GOTO", Needs::Anything, open_door}, {"EXIT", Needs::Anything, close_door},
};

// Returns a pointer into the static table, or null when the word is unknown or its argument is not
// allowed. The request must have a first argument element even when the user gave no word; it is
// then empty.
const Command* find_command(const Request& request) {
    const bool has_word = !request.args[0].empty();
    for (const auto& command : commands) {
        // The comparison is exact, so the request's command has to arrive in upper case to match.
        if (command.word != request.command)
            continue;
        if (command.needs == Needs::NoWord && has_word)
            return nullptr;
        return &command;
    }
    return nullptr;
}

}  // namespace

void run_command(const Session& session) {
    const Command* command = find_command(session.request);
    if (command == nullptr) {
        status_reply(session.reply, false);
        return;
    }
    command->routine(session);
}

}  // namespace quelvan::door
