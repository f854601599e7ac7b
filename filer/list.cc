// dbfile list: the texts of a database, newest first.
#include <ostream>

#include "common/files.h"
#include "filer/database.h"
#include "filer/entries.h"
#include "filer/filing.h"
#include "filer/newest.h"
#include "filer/site_commands.h"
#include "formats/index_file.h"
#include "formats/index_line.h"

namespace quelvan::filer {

int list_texts(const Args& args, Env& env) {
    Target target;
    std::string problem = open_database(env.files, args.words[0], target);
    if (!problem.empty()) {
        env.console.text(cat("dbfile: ", problem, "\n"));
        return exit_status::refused;
    }
    Newest newest = read_newest(env.files, target);
    int start =
        newest.present && newest.problem.empty() && newest.number <= target.last_in_ring
            ? newest.number
            : target.last_in_ring;
    auto entries = index_entries(env.files, target);
    std::size_t shown = 0;
    for (int number : newest_first(start, target)) {
        auto found = entries.find(number);
        if (found == entries.end() ||
            !env.files.exists(target.db.dir,
                              target.db.data_name(formats::file_tag(number))))
            continue;
        std::string call = entry_call(found->second);
        call.resize(std::max<std::size_t>(call.size(), 10), ' ');
        env.console.out(cat(number_digits(number), "  ", call, " ",
                            entry_subject(found->second), "\n"));
        ++shown;
    }
    if (shown == 0)
        env.console.text(cat("dbfile: ", target.db.name, " holds no texts yet\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
