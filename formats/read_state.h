// The read state file (reply name + ".NXT"): the user's read list.
// Line 1 the door name, line 2 the database name, then one list entry
// (a file tag such as ".042") per line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"

namespace quelvan::formats {

constexpr std::size_t kMaxReadEntries = 100;

// The read state file of a reply base: base + ".NXT".
std::string read_state_file_name(std::string_view base);

// Whether a state file's lines (read or listing state) belong to `door`
// and `database`: its first line is the door name and its second the
// database name, exactly; a missing line reads as empty.
bool owned_by(const std::vector<std::string>& lines, const std::string& door,
              const std::string& database);

struct ReadList {
    std::vector<std::string> entries;  // trailing blanks removed, at most 100
    bool reached_max = false;          // reading stopped at the 100th entry
};

// The list when the file exists and its owner lines are `door` and
// `database` exactly; nothing otherwise. Only lines holding "." are entries.
std::optional<ReadList> load_read_list(FileSystem& files, const std::string& path,
                                       const std::string& door,
                                       const std::string& database);

// Writes a read list anew: the owner lines at once, the entries as they
// come, and the whole file replaces the old one when closed.
class ReadListWriter {
  public:
    ReadListWriter(FileSystem& files, const std::string& path, const std::string& door,
                   const std::string& database);
    void add(const std::string& entry);
    void close();

  private:
    std::unique_ptr<OutputFile> out_;
};

}  // namespace quelvan::formats
