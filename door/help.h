// The door help routine: the sysop's VORLEN.REP and VORLEN.TRL copied into
// the reply.
#pragma once

#include <string_view>

#include "common/files.h"
#include "common/reply.h"

namespace quelvan::door {

// Appends the help reply and closes the reply file. Creates an empty
// VORLEN.TRL in the door directory when there is none.
void door_help(FileSystem& files, std::string_view door_dir, ReplyWriter& reply);

}  // namespace quelvan::door
