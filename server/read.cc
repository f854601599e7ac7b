#include "server/read.h"

#include <optional>
#include <string>
#include <vector>

#include "common/execution_error.h"
#include "common/text.h"
#include "formats/read_state.h"
#include "server/read_names.h"

namespace quelvan::server {

namespace {

// More errors than this while copying, and the whole read is given up.
constexpr int kMostErrors = 5;

struct Reading {
    std::vector<std::string> names;  // the read names, in order
    std::size_t to_copy = 0;         // how many of them this command reads
    bool reached_max = false;        // the list was cut at its 100th entry
};

// NEXT and ALL take the read list. ALL consumes it whole; NEXT pops its
// first entry and keeps the rest. Nothing when there is no usable list or
// NEXT finds it empty.
std::optional<Reading> take_read_list(const Site& site, FileSystem& files,
                                      ReadKind kind) {
    auto list = formats::load_read_list(files, site.read_state_file, site.door(),
                                        site.database());
    if (!list)
        return std::nullopt;
    const auto& entries = list->entries;
    if (kind == ReadKind::Next && !entries.empty()) {
        formats::ReadListWriter rest(files, site.read_state_file, site.door(),
                                     site.database());
        for (auto entry = entries.begin() + 1; entry != entries.end(); ++entry)
            rest.add(*entry);
        rest.close();
    } else {
        files.remove(site.read_state_file);
    }
    if (kind == ReadKind::Next && entries.empty())
        return std::nullopt;
    Reading reading;
    reading.names = entries;
    reading.to_copy = kind == ReadKind::Next ? 1 : entries.size();
    reading.reached_max = list->reached_max;
    return reading;
}

// The data file into the reply, or the block that says it is not there.
// A name with path parts or wildcards fails the exists test like a missing
// file, so no word of the user's reaches outside the database directory.
void copy_file(const Site& site, FileSystem& files, ReplyWriter& reply,
               const std::string& read_name) {
    const formats::Database db = site.db();
    const std::string name = db.name + std::string(trim(read_name));
    const std::string stars(20, '*');
    reply.open_append();
    if (auto in = files.open_existing(db.dir, name)) {
        copy_text_lines(*in, reply);
        reply.line("");
        reply.line("============== End of file " + site.database() + read_name +
                   " ==============");
        reply.line("");
    } else {
        reply.line(stars);
        reply.line(name + " is not available");
        reply.line("Did you request it properly ? Enter " + site.database() +
                   " ? for help");
        reply.line(stars);
        reply.line("");
    }
    reply.close();
}

}  // namespace

Status read_command(const Site& site, Env& env, ReplyWriter& reply, ReadKind kind) {
    FileSystem& files = env.files;
    Reading reading;
    if (kind == ReadKind::Read) {
        reading.names = read_names(site.request.args);
        reading.to_copy = reading.names.size();
    } else {
        auto taken = take_read_list(site, files, kind);
        if (!taken)
            return Status::NM;
        reading = std::move(*taken);
    }

    int errors = 0;
    for (std::size_t i = 0; i < reading.to_copy; ++i) {
        try {
            copy_file(site, files, reply, reading.names[i]);
        } catch (const ExecutionError&) {
            // The rest of this file is given up; its failure counts once,
            // so a failing close of what it wrote is not counted again.
            ++errors;
            try {
                reply.close();
            } catch (const ExecutionError&) {
                // Safe: the same failure as the copy's, counted above already.
            }
        }
        if (errors > kMostErrors)
            return Status::NG;
    }

    reply.open_append();
    if (kind == ReadKind::Next && reading.names.size() > 1)
        reply.line("Enter NEXT to obtain " + site.database() + reading.names[1]);
    if (reading.reached_max)
        reply.line("Maximum number of reads has been reached, select another group");
    return Status::Unchanged;
}

}  // namespace quelvan::server
