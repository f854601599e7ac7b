// quelvan-web: a read-only view of the site's databases for a web server,
// as a CGI program. One request per run: taken from the environment,
// answered whole on standard output; a refusal or failure also gives one
// line on standard error for the web server's log. Nothing is written in
// the site.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fd_write.h"
#include "common/files.h"
#include "common/posix_files.h"
#include "common/version.h"
#include "web/cgi.h"
#include "web/pages.h"

namespace {

// With the default fallback an unset variable and an empty one look alike; main() asks getenv()
// itself where the difference matters.
std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

constexpr const char kHelp[] =
    "usage: quelvan-web             (as a CGI program: the web server starts it)\n"
    "       quelvan-web --help | --version\n"
    "\n"
    "The read-only web view of the site's databases. It takes one request from\n"
    "the CGI environment (REQUEST_METHOD, PATH_INFO, QUERY_STRING, SCRIPT_NAME)\n"
    "and writes the response on standard output. Settings, from the web server's\n"
    "configuration:\n"
    "  QUELVAN_SITE           the site directory (required)\n"
    "  QUELVAN_WEB_DATABASES  the databases to show (default: all of VORLEN.CFG)\n"
    "  QUELVAN_WEB_CHARSET    the code page of the texts (default: the site's\n"
    "                         QUELVAN.SET, else CP437)\n"
    "  QUELVAN_WEB_MAX_AGE    seconds a page may be used without asking (default: 60)\n"
    "  QUELVAN_WEB_ORIGIN     the scheme and host of the feeds' links\n"
    "See quelvan-web(1) and docs/web-view.md.\n";

}  // namespace

// Goes from the environment to one Response, whichever branch makes it, then writes the log lines
// on standard error and last the response on standard output. Failures before respond() also end
// as a Response, so the web server gets a full answer in those cases too.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quelvan-web " QUELVAN_VERSION
                    ", the read-only web view of quelvan's text databases\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    quelvan::web::CgiInput input{env("REQUEST_METHOD"), env("QUERY_STRING"),
                                 env("PATH_INFO"), env("SCRIPT_NAME")};
    quelvan::web::CgiEnvironment environment{env("HTTP_IF_NONE_MATCH"),
                                             env("HTTP_IF_MODIFIED_SINCE"),
                                             env("HTTPS"),
                                             env("REQUEST_SCHEME"),
                                             env("SERVER_NAME"),
                                             env("SERVER_PORT")};
    quelvan::web::WebSettings settings;
    settings.charset = env("QUELVAN_WEB_CHARSET");
    settings.databases = env("QUELVAN_WEB_DATABASES");
    settings.origin = env("QUELVAN_WEB_ORIGIN");
    std::string notes;
    const std::string max_age = env("QUELVAN_WEB_MAX_AGE");
    // A bad value does not stop the request: settings.max_age keeps the value it was built with,
    // and the note for the log names it.
    if (!max_age.empty()) {
        if (auto seconds = quelvan::web::max_age_setting(max_age))
            settings.max_age = *seconds;
        else
            notes +=
                "quelvan-web: QUELVAN_WEB_MAX_AGE is not a number of seconds from 0 "
                "to " +
                std::to_string(quelvan::web::kLongestMaxAge) + "; " +
                std::to_string(settings.max_age) + " is used\n";
    }

    quelvan::web::Response response;
    // Read without env(), so that the log can tell a variable that is not set from an empty one.
    const char* site = std::getenv("QUELVAN_SITE");
    if (!site || !*site) {
        response = quelvan::web::error_page(
            500,
            std::string("QUELVAN_SITE is ") + (site ? "empty" : "not set") +
                ": the web server's configuration must name the site directory",
            input.script_name);
    } else if (::chdir(site) != 0) {
        // The directory and the system's reason go into the log line alone; error_page() does not
        // put that argument into the page.
        response =
            quelvan::web::error_page(500,
                                     std::string("cannot enter the site directory ") +
                                         site + ": " + std::strerror(errno),
                                     input.script_name);
    } else {
        // The working directory is the site by now, so relative paths are looked up there.
        auto files = quelvan::make_posix_file_system();
        response = quelvan::web::respond(input, *files, settings, environment);
    }
    if (!response.log_line.empty()) {
        // A missing setting, for example, is logged as "quelvan-web: 500 QUELVAN_SITE is not set:
        // ...".
        std::string line = "quelvan-web: " + std::to_string(response.status) + " " +
                           response.log_line + "\n";
        // The result is not looked at: a log that cannot be written does not keep the page back.
        quelvan::write_all(2, line);
    }
    for (const auto& note : response.notes)
        notes += "quelvan-web: " + note + "\n";
    // The note on the setting comes first, then those of the response.
    if (!notes.empty())
        quelvan::write_all(2, notes);
    // The answer to HEAD has headers but no body, so cgi_output() must be told of it. The exit
    // status is 1 when the response cannot be written.
    bool head = input.method == "HEAD";
    return quelvan::write_all(1, quelvan::web::cgi_output(response, head)) ? 0 : 1;
}
