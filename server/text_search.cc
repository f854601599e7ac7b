#include "server/text_search.h"

#include "common/text.h"
#include "common/text_finder.h"
#include "formats/index_file.h"
#include "formats/index_line.h"
#include "formats/read_state.h"

namespace quelvan::server {

std::optional<float> text_search(const Site& site, Env& env, ReplyWriter& reply,
                                 const std::string& search) {
    FileSystem& files = env.files;
    auto list = formats::load_read_list(files, site.read_state_file, site.door(),
                                        site.database());
    if (!list)
        return std::nullopt;

    const formats::Database db = site.db();
    formats::IndexLookup index(files, db);
    float found = 0;
    std::optional<formats::ReadListWriter> read_list;
    for (const auto& entry : list->entries) {
        const std::string name = db.name + entry;
        auto in = files.open_existing(db.dir, name);
        if (!in)
            continue;
        // The text that READ shows: up to the first Ctrl-Z, its last byte
        // included, so a word at the very end of a file without a final
        // line end is found, and nothing after a Ctrl-Z is. Searched block
        // by block, so that a text of any size costs one block of memory.
        TextFinder finder(search);
        for_each_block(*in, [&](std::string_view block) { return finder.feed(block); });
        if (!finder.found())
            continue;
        ++found;
        if (!read_list)
            read_list.emplace(files, site.read_state_file, site.door(), site.database());
        read_list->add(entry);
        // A file without an index line is kept in the list but not shown.
        if (auto line = index.line_of_file(entry))
            reply.line(formats::shown_line(*line));
    }

    if (found > site.search_max - 1) {
        reply.line(site.db_tag + " found more files than the sysops maximum of " +
                   number_text(site.search_max));
        reply.line("Searching for " + search);
        reply.line("Please re-try request using a narrower search criteria ");
    }
    if (found == 0) {
        // The old read list stays, so the user can narrow it another way.
        LocalTime time = env.clock.now();
        reply.line("No files found that matched " + search);
        reply.line("in the database at " + site.site_name + " on " + date_text(time) +
                   " at " + time_text(time));
    }
    reply.line("");
    if (read_list)
        read_list->close();
    return found;
}

}  // namespace quelvan::server
