/*
 * Fills the site step by step and stops at the first thing that keeps a command from running. File
 * names come first, since they need only the request; then the setup file, which gives the
 * directories; then the trailer and the door file found through them. Each early outcome leaves
 * the later fields at their defaults, so a caller can rely on the whole site only after Ready.
 * State files left by another door or database are dropped last, before a command can read them.
 */
#include "server/startup.h"

#include "common/reply.h"
#include "common/text.h"
#include "formats/help_files.h"
#include "formats/listing_state.h"
#include "formats/quelvan_config.h"
#include "formats/read_state.h"
#include "server/door_record.h"

namespace quelvan::server {

namespace {

// Gives the trailer with every line end as CR LF and without its final one, which reply_tail adds
// back. The length is tested on the raw bytes, so a file of three bytes or fewer counts as no
// trailer.
std::string trailer_text(std::string_view bytes) {
    if (bytes.size() <= 3)
        return "";
    // Byte 1A hex is the old DOS end-of-file mark; it and whatever follows it are left out.
    std::size_t end = bytes.find('\x1a');
    if (end != std::string_view::npos)
        bytes = bytes.substr(0, end);
    // LF is taken off before CR, so a closing CR LF goes as a pair. Only one line end goes: "A",
    // CR LF, CR LF keeps its first CR LF.
    if (!bytes.empty() && bytes.back() == '\n')
        bytes.remove_suffix(1);
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            // Steps over the LF of a CR LF pair, which would otherwise come out as a second line
            // end. A lone CR or a lone LF also becomes one CR LF.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += c;
        }
    }
    return text;
}

// A state file of another door or database is left from an earlier
// session and must not be taken for this one's.
void drop_if_stale(FileSystem& files, const std::string& name, const Site& site) {
    auto in = files.open_existing("", name);
    if (!in)
        return;
    // Only the owner lines are wanted.
    std::vector<std::string> owner;
    LineSplitter splitter;
    auto keep = [&](std::string_view line) {
        // One block can hold many lines, so the limit is tested here for each line as well as
        // after each block.
        if (owner.size() < 2)
            owner.emplace_back(line);
    };
    for_each_block(*in, [&](std::string_view block) {
        return splitter.feed(block, keep) && owner.size() < 2;
    });
    // A file that ends without a line end still has its last line in the splitter; it is needed
    // only while an owner line is missing.
    if (owner.size() < 2)
        splitter.finish(keep);
    // The file is closed before it may be removed, since some systems refuse to delete an open
    // file.
    in.reset();
    if (!formats::owned_by(owner, site.door(), site.database()))
        files.remove(name);
}

}  // namespace

std::string reply_tail(std::string_view trailer_bytes, const std::string& database,
                       const std::string& tail_line, bool has_tail) {
    std::string tail;
    std::string trailer = trailer_text(trailer_bytes);
    if (!trailer.empty())
        tail = trailer + "\r\n";
    // A trailer "Hi", database "NEWS" and tail line "Bye" give "Hi", CR LF, "NEWS Bye". The flag
    // decides, not the text: with an empty tail line the database name and a blank are still
    // added.
    if (has_tail)
        tail += database + " " + tail_line;
    return tail;
}

StartOutcome start_up(const Request& request, Env& env, Site& site) {
    FileSystem& files = env.files;
    site.request = request;
    std::string base = reply_base(request);
    site.reply_file = reply_file_name(base);
    site.read_state_file = formats::read_state_file_name(base);
    site.listing_state_file = formats::listing_state_file_name(base);
    files.own_exactly({site.reply_file, site.read_state_file, site.listing_state_file});
    // Done before the setup file is read, so that the early outcomes below leave no answer of an
    // earlier run in place either.
    if (files.exists("", site.reply_file))
        files.remove(site.reply_file);

    formats::QuelvanConfig config;
    formats::QuelvanConfigResult loaded =
        formats::load_quelvan_config(files, site.database(), config);
    if (loaded == formats::QuelvanConfigResult::Missing)
        return StartOutcome::NotConfigured;
    site.site_name = config.site_name;
    site.text_dir = config.text_dir;
    site.door_dir = config.door_dir;
    site.search_max = config.search_max;
    site.tail_line = config.tail_line;
    site.db_dir = config.db_dir;
    site.top_block = config.top_block;
    if (loaded == formats::QuelvanConfigResult::EndMarkerFirst) {
        // The tail line has been read; the trailer is not.
        site.reply_tail =
            reply_tail("", site.database(), site.tail_line, config.has_tail);
        return StartOutcome::EndMarkerFirst;
    }

    std::string trailer = files.read_or_create(
        site.text_dir + formats::database_trailer_file(site.database()));
    site.reply_tail =
        reply_tail(trailer, site.database(), site.tail_line, config.has_tail);

    // Found and opened in one look-up.
    auto door_in =
        files.open_existing(site.door_dir, formats::door_file_name(site.door()));
    if (!door_in) {
        // Changed only after the reply tail was built, so the tail keeps the name that was asked
        // for while later uses of the database name see kNoDoor.
        site.request.database = std::string(formats::kNoDoor);
        return StartOutcome::NoDoor;
    }
    formats::RecordValues door = read_door_file(
        files, std::move(door_in), site.door_file(), site.database(), request);
    site.last_file = door.last_file;
    site.saved_search = door.saved_search;

    drop_if_stale(files, site.listing_state_file, site);
    drop_if_stale(files, site.read_state_file, site);

    site.db_tag = "Keso" + lower(site.database());
    return StartOutcome::Ready;
}

}  // namespace quelvan::server
