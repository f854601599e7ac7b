// HTTP caching of the pages: validators from what a page was made of, and
// the answer to a conditional request.
//
// The entity tag is strong: a hash of the exact bytes sent (type and
// body), so it changes whenever any byte of the page does, and two
// requests for one unchanged page get the same one. Last-Modified is the
// newest modification time among the files and folders the page was read
// from (recorded by ReadTimes as it reads), so a change to the database
// moves it. A 304 goes out when If-None-Match names the tag, or, without
// If-None-Match, when If-Modified-Since is no earlier than Last-Modified.
// The page is made either way: the tag is its hash. What a 304 saves is
// the transfer, and a cache in front serves its copy for max-age seconds
// without asking at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/files.h"
#include "web/request.h"
#include "web/response.h"

namespace quelvan::web {

// How long a browser or cache may use a page without asking again, when
// QUELVAN_WEB_MAX_AGE does not say.
inline constexpr int kDefaultMaxAge = 60;
// The longest max-age taken: a day.
inline constexpr int kLongestMaxAge = 86400;

// A strong entity tag, quoted, of these bytes.
std::string entity_tag(std::string_view content_type, std::string_view body);

// Whether an If-None-Match value ("*", or tags separated by commas, weak
// ones with W/) names `tag`, by the weak comparison HTTP asks for there.
bool names_tag(std::string_view if_none_match, std::string_view tag);

// Gives a 200 response its validators and Cache-Control, and makes it a
// 304 without a body when the client's copy is current. Other statuses
// are left as they are (their pages say "Cache-Control: no-store").
void apply_caching(Response& response, const CgiEnvironment& client,
                   std::int64_t last_modified, int max_age);

// The file system a page is read through: every file opened and every
// folder searched also gives its modification time, and the newest of
// them is the page's Last-Modified. A file that a folder's search picked
// out (the data files of a full-text search) is not looked at again: the
// folder's own time moves when a file in it is added, removed or replaced
// (dbfile replaces data files by renaming), and a search of a thousand
// texts would otherwise spend a tenth of its time on these looks. (A file
// changed where it lies, by an editor, then changes only the entity tag,
// which a client's If-None-Match is checked against first.)
class ReadTimes : public FileSystemWrapper {
  public:
    explicit ReadTimes(FileSystem& inner) : FileSystemWrapper(inner) {}

    std::int64_t newest() const { return newest_; }

    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override;
    std::string read_bytes(const std::string& path) override;
    std::unique_ptr<InputFile> open_input(const std::string& path) override;
    std::unique_ptr<InputFile> open_existing(std::string_view prefix,
                                             std::string_view bare) override;
    std::vector<std::string> read_lines(const std::string& path) override;
    int list_directory(std::string_view prefix, std::vector<DirEntry>& entries) override;

  private:
    void saw(const std::string& path);
    void saw_file(const std::string& path);
    std::int64_t newest_ = 0;
    // The paths (folder and bare name) of the files the searches picked out.
    std::unordered_set<std::string> picked_;
};

}  // namespace quelvan::web
