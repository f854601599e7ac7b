#include "filer/filer.h"

#include <cstring>

#include "common/execution_error.h"
#include "common/exit_status.h"
#include "common/files.h"
#include "common/site_location.h"
#include "common/text.h"
#include "common/version.h"
#include "filer/change_lock.h"
#include "filer/check.h"
#include "filer/database.h"
#include "filer/filing.h"
#include "filer/import.h"
#include "filer/mail.h"
#include "filer/newest.h"
#include "filer/options.h"
#include "filer/site_commands.h"
#include "filer/text_copy.h"
#include "filer/text_rules.h"
#include "formats/quelvan_config.h"

namespace quelvan::filer {

namespace {

constexpr const char* kVersion =
    "dbfile " QUELVAN_VERSION ", the database filer of quelvan";

// The line after a failure part way through add or import.
std::string filed_before_line(const std::string& database) {
    return "dbfile: what was filed before stays filed; dbfile check " + database +
           " shows the state of the database";
}

int add_text(const Options& options, Env& env) {
    Target target;
    std::string problem = open_database(env.files, options.database, target);
    if (!problem.empty())
        return refuse_change(env, {problem});

    std::vector<std::string> problems;
    for (auto found :
         {call_sign_problem(options.from), subject_problem(options.subject)}) {
        if (!found.empty())
            problems.push_back(found);
    }
    if (!problems.empty())
        return refuse_change(env, problems);

    if (env.console.input_is_terminal())
        env.console.line("dbfile: type the text, then Ctrl-D on a line of its own");
    // The text is checked as it is copied into its data file, so the
    // database is locked and its numbering read first. When either cannot
    // be had, the text is still read to its end: a text that cannot be
    // filed is the first thing to tell.
    ConsoleInput input(env.console);
    FileLock lock;
    Newest newest;
    problem = lock_for_change(env.files, target, options.args.wait, lock);
    if (problem.empty()) {
        newest = read_newest(env.files, target);
        problem = numbering_problem(env.files, target, newest);
    }
    if (!problem.empty()) {
        std::string text_fault = copy_text(input, nullptr).problem();
        if (!text_fault.empty())
            return refuse_change(env, {"the text cannot be filed: " + text_fault});
        return refuse_change(env, {problem});
    }

    Text text{filed_call(options.from), filed_subject(options.subject),
              [&](OutputFile& out) -> std::string {
                  std::string fault = copy_text(input, &out).problem();
                  return fault.empty() ? "" : "the text cannot be filed: " + fault;
              }};
    Filing filing = file_texts(env.files, target, newest, {text});
    if (!filing.problem.empty())
        return refuse_change(env, {filing.problem});
    env.console.out(number_digits(filing.numbers[0]) + "\n");
    return exit_status::ok;
}

// What import has found by the time it files: the database, locked, the
// texts to file and the numbering they go on from.
struct ImportJob {
    Target target;
    ImportPlan plan;
    FileLock lock;
    Newest newest;
};

void tell_notes(Env& env, const ImportPlan& plan) {
    for (const auto& note : plan.notes)
        env.console.text(cat("dbfile: ", note, "\n"));
}

std::string import_flag_problem(const Options& options) {
    std::string problem = call_sign_problem(options.from);
    if (problem.empty() && options.has_subject)
        problem = subject_problem(options.subject);
    return problem;
}

// More texts than the ring keeps would replace the first by the last.
std::string ring_problem(const Options& options, const ImportJob& job) {
    std::size_t ring = static_cast<std::size_t>(job.target.last_in_ring) + 1;
    if (job.plan.sources.size() <= ring)
        return "";
    return options.dir + " holds " + std::to_string(job.plan.sources.size()) +
           " texts, but " + job.target.db.name + " keeps only " + std::to_string(ring) +
           "; the first would be replaced by the last in the same run";
}

// Everything import checks before it files a text, in the order the sysop
// is told of it: the database and the flags, every text of the folder,
// then, under the database's lock, the texts filed already, the size of
// the ring and the numbering. The notes on entries left out go to the
// console on the way. Returns the problems that refuse the import, with
// nothing changed; with none and no source left, every text of the folder
// is filed already.
std::vector<std::string> check_import(const Options& options, Env& env, ImportJob& job) {
    std::string problem = open_database(env.files, options.database, job.target);
    if (problem.empty())
        problem = import_flag_problem(options);
    if (!problem.empty())
        return {problem};

    std::string subject = filed_subject(options.subject);
    ImportRules rules{filed_call(options.from), options.has_subject ? &subject : nullptr,
                      options.keep_going, options.cut_subjects};
    job.plan = plan_import(env.files.disk(), options.dir, rules);
    if (!job.plan.problems.empty())
        return job.plan.problems;
    if (job.plan.sources.empty()) {
        tell_notes(env, job.plan);
        if (job.plan.skipped > 0)
            return {"no file of " + options.dir + " can be filed"};
        return {options.dir + " holds no files to import"};
    }

    problem = lock_for_change(env.files, job.target, options.args.wait, job.lock);
    if (!problem.empty())
        return {problem};
    leave_out_filed(env.files, job.target, job.plan);
    tell_notes(env, job.plan);
    if (job.plan.sources.empty())
        return {};
    problem = ring_problem(options, job);
    if (problem.empty()) {
        job.newest = read_newest(env.files, job.target);
        problem = numbering_problem(env.files, job.target, job.newest);
    }
    if (!problem.empty())
        return {problem};
    return {};
}

// Files the texts, with a line that counts them on a terminal.
Filing file_counting(Env& env, const ImportJob& job, const std::vector<Text>& texts) {
    if (!env.console.console_is_terminal())
        return file_texts(env.files, job.target, job.newest, texts);
    std::size_t total = texts.size();
    auto progress = [&](std::size_t done) {
        env.console.text("\rdbfile: " + std::to_string(done) + " of " +
                         std::to_string(total) + " texts filed");
    };
    Filing filing = file_texts(env.files, job.target, job.newest, texts, progress);
    env.console.text("\n");
    return filing;
}

// The end of an import that went through: with files skipped by
// --keep-going, a line that counts them and the status of a refusal, so
// that a script sees that not everything was filed.
int skipped_status(Env& env, const ImportPlan& plan) {
    if (plan.skipped == 0)
        return exit_status::ok;
    env.console.line(cat("dbfile: ", plan.skipped,
                         plan.skipped == 1 ? " file was" : " files were",
                         " skipped (named above); the others are filed"));
    return exit_status::refused;
}

// Files the checked texts and gives the number of each; a text that
// changed since it was checked stops the filing there.
int file_import(const Options& options, Env& env, const ImportJob& job) {
    std::vector<Text> texts;
    for (const auto& source : job.plan.sources)
        texts.push_back(text_of(env.files.disk(), source));
    Filing filing = file_counting(env, job, texts);
    if (filing.numbers.empty() && !filing.problem.empty())
        return refuse_change(env, {filing.problem});
    for (std::size_t i = 0; i < filing.numbers.size(); ++i)
        env.console.out(number_digits(filing.numbers[i]) + " " +
                        job.plan.sources[i].name + "\n");
    if (!filing.problem.empty()) {
        env.console.line("dbfile: " + filing.problem);
        env.console.line(filed_before_line(options.database));
        return exit_status::refused;
    }
    return skipped_status(env, job.plan);
}

int import_texts(const Options& options, Env& env) {
    ImportJob job;
    std::vector<std::string> problems = check_import(options, env, job);
    if (!problems.empty())
        return refuse_change(env, problems);
    if (job.plan.sources.empty()) {
        env.console.text(
            cat("dbfile: every text of ", options.dir, " is filed already\n"));
        return skipped_status(env, job.plan);
    }
    return file_import(options, env, job);
}

int check_command(const Options& options, Env& env) {
    Target target;
    std::string problem = open_database(env.files, options.database, target);
    if (!problem.empty()) {
        env.console.line("dbfile: " + problem);
        return exit_status::refused;
    }
    CheckResult result = check_database(env.files, target);
    for (const auto& fault : result.faults)
        env.console.out(fault + "\n");
    if (!result.faults.empty()) {
        env.console.out(target.db.name + ": " + std::to_string(result.faults.size()) +
                        (result.faults.size() == 1 ? " fault" : " faults") + " found\n");
        return exit_status::refused;
    }
    env.console.out(target.db.name + ": no faults found, " +
                    std::to_string(result.entries) +
                    (result.entries == 1 ? " entry" : " entries") + "\n");
    return exit_status::ok;
}

}  // namespace

namespace {

// Enters the site directory of the run; false (told on the console) when
// it cannot be entered.
bool enter_site(const Options& options, const std::optional<std::string>& site_variable,
                Env& env) {
    SiteLocation site = locate_site(env.files.disk(), options.site, site_variable,
                                    formats::kQuelvanConfigFile);
    if (site.dir == ".")
        return true;
    if (int error = env.files.disk().chdir(site.dir)) {
        env.console.line(cat("dbfile: cannot enter the site directory ", site.dir,
                             " (from ", site_source_words(site.source),
                             "): ", std::strerror(error),
                             "; give --site DIR, set QUELVAN_SITE, or run dbfile in the "
                             "site directory"));
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> arguments_for(const std::string& program_name,
                                       const std::vector<std::string>& args) {
    std::string name = lower(program_name.substr(program_name.rfind('/') + 1));
    if (name.rfind("dbfile", 0) == 0 || args.size() != 1 || args[0].empty() ||
        args[0][0] == '-')
        return args;
    return {"mail", "--fbb", args[0]};
}

int run_filer(const std::vector<std::string>& args, Env& env,
              const std::optional<std::string>& site_variable) {
    FilerHost host;
    host.site_variable = site_variable;
    return run_filer(args, env, host);
}

int run_filer(const std::vector<std::string>& args, Env& env, const FilerHost& host) {
    const std::optional<std::string>& site_variable = host.site_variable;
    Options options = parse_options(args);
    if (!options.error.empty()) {
        env.console.line("dbfile: " + options.error);
        env.console.text(usage());
        return exit_status::usage;
    }
    bool on_site = options.action != Action::Help && options.action != Action::Version &&
                   options.action != Action::Init;
    if (on_site && !enter_site(options, site_variable, env))
        return exit_status::refused;
    try {
        switch (options.action) {
            case Action::Help:
                env.console.out(usage());
                return exit_status::ok;
            case Action::Version:
                env.console.out(std::string(kVersion) + "\n");
                return exit_status::ok;
            case Action::Add:
                return add_text(options, env);
            case Action::Import:
                return import_texts(options, env);
            case Action::Check:
                return check_command(options, env);
            case Action::Init:
                return init_site(options.args, env);
            case Action::Create:
                return create_database(options.args, env);
            case Action::Remove:
                return remove_text(options.args, env);
            case Action::Replace:
                return replace_text(options.args, env);
            case Action::List:
                return list_texts(options.args, env);
            case Action::Doctor:
                return doctor_site(options.args, env);
            case Action::RemoveDatabase:
                return remove_database(options.args, env);
            case Action::Mail:
                return mail_message(options.args, env, host);
            case Action::Pending:
                return list_pending(options.args, env);
            case Action::Accept:
                return accept_pending(options.args, env, host);
            case Action::Reject:
                return reject_pending(options.args, env, host);
        }
    } catch (const ExecutionError& failure) {
        // What failed, where, and what the sysop does about it.
        std::string message = "dbfile: " + failure_text_at(failure, env.files);
        switch (options.action) {
            case Action::Add:
            case Action::Import:
                env.console.line(message);
                env.console.line(filed_before_line(options.database));
                break;
            case Action::Check:
                env.console.line(message);
                break;
            default:
                env.console.line(
                    message + "; " + options.args.command->names[0] +
                    " stopped there: correct the cause (a missing folder, "
                    "the rights of the user running dbfile, a full disk) and "
                    "run dbfile doctor");
                break;
        }
        return exit_status::refused;
    }
    return exit_status::refused;
}

}  // namespace quelvan::filer
