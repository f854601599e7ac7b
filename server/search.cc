/*
 * Carries one search from the search string to the closing lines. The kind picks the index search
 * or the text search, both write into the same open reply, and the count they give back decides
 * whether the hints on fetching files follow.
 */
#include "server/search.h"

#include "server/index_search.h"
#include "server/search_rules.h"
#include "server/text_search.h"

namespace quelvan::server {

namespace {

// How to fetch what a search listed.
void closing_lines(ReplyWriter& reply, bool listed) {
    if (listed) {
        reply.line("");
        reply.line("To read all the above files enter ALL at this time");
        reply.line("To read the Next ( or first ) file enter NEXT at this time");
        reply.line("To read individual files enter READ  Num Num Num Num Num ");
        reply.line(
            "Num is the left most number seen above, enter from 1 up to 5 at a time");
    }
    reply.line("");
}

}  // namespace

Status search_command(const Site& site, Env& env, ReplyWriter& reply, SearchKind kind) {
    const std::string search = search_string(site);
    if (search.empty())
        return Status::NT;
    // Opened only once there is something to search for, so the NT return above comes before this
    // routine touches the reply.
    reply.open_append();
    float listed = 0;
    if (kind == SearchKind::What || kind == SearchKind::From) {
        listed = index_search(site, env, reply, kind, search);
    } else {
        auto found = text_search(site, env, reply, search);
        // No value is not the same as a count of 0: the first returns NM without closing lines,
        // the second goes on to OK with just the blank line.
        if (!found)
            return Status::NM;
        listed = *found;
    }
    closing_lines(reply, listed > 0);
    return Status::OK;
}

}  // namespace quelvan::server
