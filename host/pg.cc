#include "host/pg.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "common/execution_error.h"
#include "common/text.h"
#include "host/connection.h"
#include "host/fd_io.h"
#include "host/hints.h"
#include "host/line_input.h"
#include "host/process.h"
#include "host/session.h"
#include "host/user_site.h"

namespace quelvan::host {

namespace {

const char* const leave_hint = "Enter BYE to return to the BBS.";

// What the user gets from this call, written as it comes: the site's
// bytes converted to the user's UTF-8 once the code page is known.
class PgOutput {
  public:
    PgOutput(int fd, std::string eol) : fd_(fd), eol_(std::move(eol)) {}

    void use(std::unique_ptr<CodePage> page) { page_ = std::move(page); }

    void line(const std::string& text) { piece(text + eol_); }
    void piece(std::string_view bytes) {
        write(page_ ? page_->to_utf8_piece(bytes) : std::string(bytes));
    }
    void end() {
        if (page_)
            write(page_->to_utf8_end());
    }

  private:
    // FBB's file for the output, or the caller's pipe: a failure to write
    // there leaves nothing to tell the user, and the log has the rest.
    void write(const std::string& bytes) {
        if (!bytes.empty())
            (void)write_all(fd_, bytes);
    }

    int fd_;
    std::string eol_;
    std::unique_ptr<CodePage> page_;
};

// FBB's level: 0, 1, 2 ... (at most nine digits).
std::optional<long> level_of(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stol(text);
}

// The callsign as the goodbye names it, also when it is no callsign.
std::string call_for_goodbye(const std::string& text) {
    try {
        return callsign(text);
    } catch (const HostError&) {
        return upper(trim(text));
    }
}

// The callsign for the log lines of this call; "" when it is none.
std::string call_for_log(const std::string& text) {
    try {
        return callsign(text);
    } catch (const HostError&) {
        return "";
    }
}

int serve_line(PgOptions& options, long level, std::string line, PgOutput& out) {
    std::string call = callsign(options.call);
    watch_stop_signals();
    const UserMode mode{"FBB program",
                        {leave_hint},
                        &formats::SharedSettings::pg_time_limit,
                        kPgTimeLimit};
    UserSite site = open_user_site(
        *options.host.files(), {options.site, options.log_file, options.time_limit}, mode,
        [&](const std::string& text) { out.line(text); });
    if (site.refused)
        return kPgCallAgain;
    const formats::SharedSettings& shared = site.shared;
    // (CodePage cannot move: it is made in its place.)
    std::unique_ptr<CodePage> page(new CodePage(user_code_page(
        options.charset.value_or(shared.charset.value_or(kDefaultCodePage)))));
    line = page->from_utf8(line);
    out.use(std::move(page));
    options.host.time_limit = site.time_limit;
    if (level == 0) {
        log_line("FBB program started");
        out.line(welcome_line(call));
    }
    auto database_now = [&] {
        auto files = options.host.files();
        return current_database(*files, call);
    };
    // The database open before the line: read once, for the hints of the
    // line and for the prompt when no command runs.
    const std::string database = database_now();
    if (line.size() > max_line_length) {
        log_line("a line too long was refused");
        out.line(line_too_long_text());
        out.line(prompt_line(database));
        return kPgCallAgain;
    }
    Route route = route_line(expand_hints(line, database));
    if (route.kind == RouteKind::Nothing) {
        out.line(prompt_line(database));
        return kPgCallAgain;
    }
    Answer answer;
    try {
        answer = run_user_command(options.host, call, route);
    } catch (const HostError& error) {
        // The command may have got as far as the door file: the prompt
        // shows what it holds now.
        log_line(error.what());
        answer.lines = {kCannotRun};
        answer.database = database_now();
    }
    if (answer.stopped)
        return kPgCallAgain;
    send_answer(answer, options.eol, [&](std::string_view bytes) { out.piece(bytes); });
    out.line(prompt_line(answer.database));
    return kPgCallAgain;
}

}  // namespace

std::string pg_line(const std::vector<std::string>& words) {
    return words_as_line(words);
}

int run_pg(PgOptions& options, int out_fd) {
    PgOutput out(out_fd, options.eol);
    int status = kPgCallAgain;
    try {
        set_log_callsign(call_for_log(options.call));
        auto level = level_of(options.level);
        if (!level)
            throw HostError("FBB's level \"" + options.level + "\" is not a number");
        std::string line = pg_line(options.words);
        if (*level == 0 && options.door)
            line = line.empty() ? "DOOR" : "DOOR " + line;
        if (route_line(line).kind == RouteKind::Leave) {
            // Before anything else: a user can always leave.
            out.line(goodbye_line(call_for_goodbye(options.call)));
            return kPgBackToBbs;
        }
        status = serve_line(options, *level, line, out);
    } catch (const ExecutionError& error) {
        log_line(std::string(error_message(error.number())));
        out.line(kSiteUnreachable);
        out.line(leave_hint);
    } catch (const std::exception& error) {
        log_line(error.what());
        out.line(kSiteUnreachable);
        out.line(leave_hint);
    }
    out.end();
    return status;
}

}  // namespace quelvan::host
