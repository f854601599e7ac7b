#include "filer/import.h"

#include <map>

#include "common/files.h"
#include "filer/import_folder.h"
#include "filer/text_rules.h"
#include "formats/index_line.h"

namespace quelvan::filer {

ImportPlan plan_import(const std::string& dir, const std::string& call,
                       const std::string* subject) {
    ImportPlan plan;
    FolderScan scan = scan_folder(dir);
    plan.folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    if (!scan.found) {
        plan.problems.push_back(scan.problem);
        return plan;
    }
    plan.notes = scan.skipped;
    plan.problems = scan.unreadable;
    for (const auto& file : scan.files) {
        std::string where = plan.folder + file.name + ": ";
        std::string problem = text_problem(file.bytes);
        if (!problem.empty()) {
            plan.problems.push_back(where + problem);
            continue;
        }
        std::string own = subject ? *subject : first_line_subject(file.bytes);
        problem = subject_problem(own);
        if (!problem.empty()) {
            plan.problems.push_back(where + (subject ? "" : "from its first line, ") +
                                    problem);
            continue;
        }
        plan.sources.push_back(
            {file.name, {call, filed_subject(own), text_lines(file.bytes)}});
    }
    return plan;
}

void leave_out_filed(FileSystem& files, const Target& target, ImportPlan& plan) {
    const formats::Database& db = target.db;
    // The filed texts by their lines, with the number each is filed under.
    std::map<std::vector<std::string>, std::string> filed;
    for (const auto& name : files.find(db.dir, db.name + ".???")) {
        std::string_view tag = std::string_view(name).substr(db.name.size());
        if (formats::tag_number(tag))
            filed.emplace(files.read_lines(db.dir + name), std::string(tag.substr(1)));
    }
    std::vector<Source> kept;
    for (auto& source : plan.sources) {
        auto found = filed.find(source.text.lines);
        if (found != filed.end()) {
            plan.notes.push_back(plan.folder + source.name +
                                 ": skipped, the same text is filed as " + found->second);
            continue;
        }
        kept.push_back(std::move(source));
    }
    plan.sources = std::move(kept);
}

}  // namespace quelvan::filer
