#include "filer/import.h"

#include "common/files.h"
#include "filer/text_rules.h"

namespace quelvan::filer {

ImportPlan plan_import(FileSystem& files, const std::string& dir, const std::string& call,
                       const std::string* subject) {
    ImportPlan plan;
    std::string prefix = dir;
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\')
        prefix += '/';
    for (const auto& name : files.find(prefix, "*")) {
        if (name[0] == '.')
            continue;
        std::string bytes = files.read_bytes(prefix + name);
        std::string where = prefix + name + ": ";
        std::string problem = text_problem(bytes);
        if (!problem.empty()) {
            plan.problems.push_back(where + problem);
            continue;
        }
        std::string own = subject ? *subject : first_line_subject(bytes);
        problem = subject_problem(own);
        if (!problem.empty()) {
            plan.problems.push_back(where + (subject ? "" : "from its first line, ") +
                                    problem);
            continue;
        }
        plan.sources.push_back({name, {call, filed_subject(own), text_lines(bytes)}});
    }
    return plan;
}

}  // namespace quelvan::filer
