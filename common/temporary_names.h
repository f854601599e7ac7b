// How a safe rewrite names its temporary file: "." + the name it replaces
// + ".quelvan-tmp." + six letters or digits that mkstemp fills in, in the
// directory of the file it replaces. The mark in the middle makes the name
// one that no sysop writes by hand (a ".QUELVAN.CFG.backup" or
// ".KESOTECH.REP.orig01" is the sysop's own), and only the file layer
// makes such names (DosFileSystem's safe rewrite, through
// Disk::make_temporary). bbshost and dbfile doctor recognise what a
// stopped run left behind by them, and remove one only while they hold
// the lock that guards the file it replaces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quelvan {

// The mark between the name replaced and the random part, as the file
// layer writes it; recognised without regard to ASCII case, since a
// directory search gives names in upper case.
inline constexpr std::string_view kTemporaryMark = ".quelvan-tmp.";

// The mkstemp template for a temporary file that replaces `name`.
std::string temporary_template(std::string_view name);

// The name that `entry` is a temporary file for, or nothing when `entry`
// does not have the form of one.
std::optional<std::string_view> replaced_by_temporary(std::string_view entry);

}  // namespace quelvan
