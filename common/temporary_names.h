// How a safe rewrite names its temporary file: "." + the name it replaces
// + "." + six letters or digits that mkstemp fills in, in the directory of
// the file it replaces. The file layer makes these names; bbshost and
// dbfile's doctor recognise what a stopped run left behind by them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvan {

// The mkstemp template for a temporary file that replaces `name`.
std::string temporary_template(std::string_view name);

// The name that `entry` is a temporary file for, or nothing when `entry`
// does not have the form of one.
std::optional<std::string_view> replaced_by_temporary(std::string_view entry);

}  // namespace quelvan
