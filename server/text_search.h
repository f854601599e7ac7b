// FIND and TEXT: the data files of the user's read list whose text holds
// the search string; they become the new read list.
#pragma once

#include <optional>
#include <string>

#include "common/reply.h"
#include "server/site.h"

namespace quelvan::server {

// Nothing (and nothing written) when the user has no read list of this
// door and database. Otherwise writes the shown line of every matching
// file and returns the number of matching files; the read list is replaced
// only when at least one file matched.
std::optional<float> text_search(const Site& site, Env& env, ReplyWriter& reply,
                                 const std::string& search);

}  // namespace quelvan::server
