// dbfile remove and replace: a filed text taken out or given new content,
// with its index line kept in step.
#include <ostream>

#include "common/files.h"
#include "filer/change_lock.h"
#include "filer/database.h"
#include "filer/entries.h"
#include "filer/filing.h"
#include "filer/import_folder.h"
#include "filer/newest.h"
#include "filer/site_commands.h"
#include "filer/text_copy.h"
#include "filer/text_rules.h"
#include "formats/index_file.h"
#include "formats/index_line.h"

namespace quelvan::filer {

namespace {

// The database opened and locked, and the text `number_text` found in it;
// "" or why not.
struct Opened {
    Target target;
    FileLock lock;
    int number = -1;
    std::string line;  // its index line
};

std::string open_text(Env& env, const Args& args, Opened& opened) {
    std::string problem = open_database(env.files, args.words[0], opened.target);
    if (problem.empty())
        opened.number = parse_number(args.words[1], opened.target, problem);
    if (problem.empty())
        problem = lock_for_change(env.files, opened.target, args.wait, opened.lock);
    if (!problem.empty())
        return problem;
    const Target& target = opened.target;
    std::string tag = formats::file_tag(opened.number);
    auto entries = index_entries(env.files, target);
    auto found = entries.find(opened.number);
    bool has_data = env.files.exists(target.db.dir, target.db.data_name(tag));
    if (found == entries.end() || !has_data)
        return target.db.name + " holds no text " + number_digits(opened.number) +
               (found == entries.end() && has_data
                    ? " with an index line (dbfile check " + target.db.name +
                          " says more)"
                    : "") +
               "; dbfile list " + target.db.name + " shows the texts it holds";
    opened.line = found->second;
    return "";
}

void write_index_line(FileSystem& files, const Target& target, int number,
                      const std::string& line) {
    formats::IndexPosition at = formats::position_of(number);
    auto lines = index_lines(files, target, at.digit);
    if (lines.size() < at.line)
        lines.resize(at.line);
    lines[at.line - 1] = line;
    files.replace_lines(target.db.index_path(at.digit), lines);
}

}  // namespace

int remove_text(const Args& args, Env& env) {
    Opened opened;
    std::string problem = open_text(env, args, opened);
    if (!problem.empty())
        return refuse_change(env, {problem});
    const Target& target = opened.target;
    Newest newest = read_newest(env.files, target);

    // The index line goes first, so that no line ever names a missing text.
    write_index_line(env.files, target, opened.number, "");
    env.files.remove(target.db.data_path(formats::file_tag(opened.number)));

    // The listings start at the newest number: when that text went, they
    // start at the one before it that is still there.
    if (newest.present && newest.problem.empty() && newest.number == opened.number) {
        auto entries = index_entries(env.files, target);
        int before = opened.number;
        for (int number : newest_first(opened.number, target)) {
            if (number != opened.number && entries.count(number)) {
                before = number;
                break;
            }
        }
        write_newest(env.files, target, before, newest.after);
    }
    env.console.out(cat("dbfile: removed ", number_digits(opened.number), " from ",
                        target.db.name, "\n"));
    return exit_status::ok;
}

namespace {

// The new text of replace and its flags, checked before the database is
// locked; the file is read once, a block at a time, exactly as typed.
// Every problem, one line each; `checked` gets the fingerprint of the
// data file the text gives.
std::vector<std::string> replacement_problems(const Args& args, Disk& disk,
                                              Fingerprint& checked) {
    const std::string& file = args.words[2];
    std::vector<std::string> problems;
    RegularFileInput in(disk);
    TextStream text;
    if (in.open(file))
        text = copy_text(in, nullptr);
    if (!in.problem().empty())
        problems.push_back("cannot read " + file + ": " + in.problem() +
                           "; give a regular file that holds the new text");
    else if (std::string problem = text.problem(); !problem.empty())
        problems.push_back(file + " cannot be filed: " + problem);
    checked = text.fingerprint();
    if (args.has("--from"))
        if (std::string problem = call_sign_problem(args.value("--from"));
            !problem.empty())
            problems.push_back(problem);
    if (args.has("--subject"))
        if (std::string problem = subject_problem(args.value("--subject"));
            !problem.empty())
            problems.push_back(problem);
    return problems;
}

// Copies the file, read a second time, over the text's data file (a safe
// rewrite); "" or why not: the file is no longer the text that was
// checked, and the old data file stays.
std::string write_replacement(Env& env, const Opened& opened, const std::string& file,
                              const Fingerprint& checked) {
    auto out = env.files.open_output(
        opened.target.db.data_path(formats::file_tag(opened.number)), WriteMode::Replace);
    try {
        RegularFileInput in(env.files.disk());
        TextStream text;
        if (in.open(file))
            text = copy_text(in, out.get());
        if (!in.problem().empty() || !text.problem().empty() ||
            text.fingerprint() != checked) {
            out->abandon();
            return file +
                   " changed after it was checked, so it was not filed; "
                   "replace the text again once the file is complete";
        }
        out->close();
    } catch (...) {
        // A partial data file never takes the old one's place.
        out->abandon();
        throw;
    }
    return "";
}

// The text's index line written anew when --from or --subject changes it.
void retitle(Env& env, const Args& args, const Opened& opened) {
    if (!args.has("--from") && !args.has("--subject"))
        return;
    std::string call =
        args.has("--from") ? filed_call(args.value("--from")) : entry_call(opened.line);
    std::string subject = args.has("--subject") ? filed_subject(args.value("--subject"))
                                                : entry_subject(opened.line);
    write_index_line(env.files, opened.target, opened.number,
                     formats::index_line(opened.number, call, subject));
}

}  // namespace

int replace_text(const Args& args, Env& env) {
    Fingerprint checked;
    std::vector<std::string> problems =
        replacement_problems(args, env.files.disk(), checked);
    if (!problems.empty())
        return refuse_change(env, problems);
    Opened opened;
    std::string problem = open_text(env, args, opened);
    if (problem.empty())
        problem = write_replacement(env, opened, args.words[2], checked);
    if (!problem.empty())
        return refuse_change(env, {problem});
    retitle(env, args, opened);
    env.console.out(cat("dbfile: replaced ", number_digits(opened.number), " of ",
                        opened.target.db.name, "\n"));
    return exit_status::ok;
}

}  // namespace quelvan::filer
