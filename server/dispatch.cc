/*
 * Turns the command word of a request into a call of the routine that answers it, and the
 * routine's status into the way the reply ends. dispatch looks the word up with find_command, runs
 * the routine of the entry and closes the reply. On false it has set a status word, which
 * status_reply turns into a short text that replaces the reply; after a normal end, normal_end
 * adds only the tail.
 */
#include "server/dispatch.h"

#include <functional>
#include <string_view>

#include "server/help.h"
#include "server/listing.h"
#include "server/read.h"
#include "server/search.h"

namespace quelvan::server {

namespace {

// What find_command demands of the first argument. Nothing accepts the word with or without one,
// so "? X" runs the help, while "HELP X" matches no command.
enum class Needs { Nothing, NoArgument, Argument };

using Routine = std::function<Status(const Site&, Env&, ReplyWriter&)>;

struct Command {
    std::string_view word;
    Needs needs;
    Routine routine;
};

Status search(const Site& site, Env& env, ReplyWriter& reply, SearchKind kind) {
    return search_command(site, env, reply, kind);
}

Status read(const Site& site, Env& env, ReplyWriter& reply, ReadKind kind) {
    // ALL overrides the kind given by the table, so READ ALL and NEXT ALL both reach read_command
    // as ReadKind::All.
    if (site.arg(1) == "ALL")
        kind = ReadKind::All;
    return read_command(site, env, reply, kind);
}

Status help(const Site& site, Env& env, ReplyWriter& reply) {
    // help_routine returns no status, so this wrapper supplies one that dispatch counts as a
    // normal end.
    help_routine(site, env, reply);
    return Status::Unchanged;
}

Status info(const Site& site, Env&, ReplyWriter& reply) {
    information_text(site, reply);
    return Status::Unchanged;
}

// Words are compared whole, so each short form needs an entry of its own: W is found, WH is not.
// find_command decides on the first entry with the word, so a second entry for the same word would
// never be reached, not even with another Needs.
const Command kCommands[] = {
    {"?", Needs::Nothing, help},
    {"H", Needs::Nothing, help},
    {"HELP", Needs::NoArgument, help},
    {"I", Needs::Nothing, info},
    {"INFO", Needs::NoArgument, info},
    {"WHAT", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return search(s, e, r, SearchKind::What);
     }},
    {"W", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return search(s, e, r, SearchKind::What);
     }},
    {"TEXT", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return search(s, e, r, SearchKind::Text);
     }},
    {"FROM", Needs::Argument,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return search(s, e, r, SearchKind::From);
     }},
    {"FIND", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return search(s, e, r, SearchKind::Find);
     }},
    {"READ", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) { return read(s, e, r, ReadKind::Read); }},
    {"NEXT", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) { return read(s, e, r, ReadKind::Next); }},
    {"LIST", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return listing_command(s, e, r, ListingKind::List);
     }},
    {"LAST", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return listing_command(s, e, r, ListingKind::List);
     }},
    {"MINE", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return listing_command(s, e, r, ListingKind::Mine);
     }},
    {"MORE", Needs::Nothing,
     [](const Site& s, Env& e, ReplyWriter& r) {
         return listing_command(s, e, r, ListingKind::More);
     }},
};

const Command* find_command(const Site& site) {
    bool has_argument = !site.arg(1).empty();
    for (const auto& command : kCommands) {
        if (command.word != site.request.command)
            continue;
        // The word is known but its argument does not fit. The lookup ends here, and dispatch
        // treats the request like an unknown word.
        if (command.needs == Needs::NoArgument && has_argument)
            return nullptr;
        if (command.needs == Needs::Argument && !has_argument)
            return nullptr;
        return &command;
    }
    return nullptr;
}

}  // namespace

// The views point into the string literals of the table, so they stay valid for the whole run.
std::vector<std::string_view> command_words() {
    std::vector<std::string_view> words;
    for (const auto& command : kCommands)
        words.push_back(command.word);
    return words;
}

bool dispatch(const Site& site, Env& env, ReplyWriter& reply, StatusWord& word) {
    const Command* command = find_command(site);
    if (command == nullptr) {
        // Empty leads to the "*** What?" reply, or to "No door is open" when that is the case.
        word = StatusWord::Empty;
        return false;
    }
    Status status = command->routine(site, env, reply);
    reply.close();
    switch (status) {
        case Status::NM:
            word = StatusWord::NM;
            return false;
        case Status::NG:
            word = StatusWord::NG;
            return false;
        case Status::NT:
            word = StatusWord::NT;
            return false;
        // Both count as a normal end. `word` keeps its old value here, so it means something only
        // after a false return.
        case Status::OK:
        case Status::Unchanged:
            return true;
    }
    // A status that none of the cases names counts as a normal end.
    return true;
}

void status_reply(const Site& site, ReplyWriter& reply, StatusWord word) {
    reply.start_new();
    bool no_door = site.database() == formats::kNoDoor;
    // The order of the tests is the rule: NM and NG keep their text even with no door open, while
    // NT, NCFG and Empty give way to "No door is open".
    if (word == StatusWord::NM) {
        reply.line("No more found");
    } else if (word == StatusWord::NG) {
        reply.line("Error");
    } else if (no_door) {
        reply.line("No door is open");
    } else if (word == StatusWord::NT) {
        reply.line("No search criteria found");
    } else if (word == StatusWord::NCFG) {
        reply.line("This program has not been configured by the sysop");
    } else {
        reply.line("*** What?");
        reply.line(site.database() + " ? for help");
    }
    // Without an open door the tail is left out, also after "No more found" and "Error".
    if (!site.reply_tail.empty() && !no_door)
        reply.line(site.reply_tail);
    reply.close();
}

void normal_end(const Site& site, ReplyWriter& reply) {
    if (!site.reply_tail.empty())
        reply.line(site.reply_tail);
    reply.close();
}

}  // namespace quelvan::server
