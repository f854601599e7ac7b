// The one-line banner that ends the door manager's INFO and help replies.
#pragma once

#include <string_view>

#include "common/version.h"

namespace quelvan::door {

inline constexpr std::string_view banner =
    "Vorlen V" QUELVAN_VERSION
    "G, Real time server, the door manager for packet-radio BBS text "
    "databases";

}  // namespace quelvan::door
