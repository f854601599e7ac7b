// READ, NEXT and ALL: copying data files of the open database into the reply.
#pragma once

#include "common/reply.h"
#include "server/site.h"

namespace quelvan::server {

enum class ReadKind { Read, Next, All };

// Returns NM (no usable read list, or NEXT on an empty one), NG (more than
// five errors while copying) or Unchanged.
Status read_command(const Site& site, Env& env, ReplyWriter& reply, ReadKind kind);

}  // namespace quelvan::server
