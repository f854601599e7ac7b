// The command table and the replies the dispatcher writes itself.
#pragma once

#include <string_view>
#include <vector>

#include "common/reply.h"
#include "server/site.h"

namespace quelvan::server {

// The status word as the dispatcher sees it when it writes a status reply.
enum class StatusWord { Empty, NM, NG, NT, NCFG };

// Runs the command of the request. Returns true for a normal end, false
// when a status reply is due; `word` then says which.
bool dispatch(const Site& site, Env& env, ReplyWriter& reply, StatusWord& word);

// Rewrites the reply from the start with the status reply for `word`.
void status_reply(const Site& site, ReplyWriter& reply, StatusWord word);

// The command words of the table, in its order.
std::vector<std::string_view> command_words();

// Appends the reply tail, when there is one.
void normal_end(const Site& site, ReplyWriter& reply);

}  // namespace quelvan::server
