// quelvan-web: a read-only view of the site's databases for a web server,
// as a CGI program. One request per run: taken from the environment,
// answered whole on standard output; a refusal or failure also gives one
// line on standard error for the web server's log. Nothing is written in
// the site.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/fd_write.h"
#include "common/files.h"
#include "common/posix_files.h"
#include "common/version.h"
#include "formats/shared_settings.h"
#include "web/cgi.h"
#include "web/pages.h"

namespace {

std::string env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 &&
        (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        std::printf(
            "quelvan-web " QUELVAN_VERSION
            ": a CGI program; the web server starts it for each "
            "request.\n"
            "QUELVAN_SITE names the site directory, QUELVAN_WEB_DATABASES the databases\n"
            "to show, QUELVAN_WEB_CHARSET the code page of the texts (CP437).\n");
        return 0;
    }
    quelvan::web::CgiInput input{env("REQUEST_METHOD"), env("QUERY_STRING"),
                                 env("PATH_INFO"), env("SCRIPT_NAME")};
    quelvan::web::WebSettings settings;
    settings.charset = env("QUELVAN_WEB_CHARSET", quelvan::web::kDefaultCodePage);
    settings.databases = env("QUELVAN_WEB_DATABASES");
    if (settings.charset.empty())
        settings.charset = quelvan::web::kDefaultCodePage;

    quelvan::web::Response response;
    std::string site = env("QUELVAN_SITE", ".");
    if (site.empty() || ::chdir(site.c_str()) != 0) {
        response = quelvan::web::error_page(
            500, "cannot enter the site directory " + site + ": " + std::strerror(errno),
            input.script_name);
    } else {
        auto files = quelvan::make_posix_file_system();
        // The site's QUELVAN.SET names the code page unless the web server does.
        if (env("QUELVAN_WEB_CHARSET").empty())
            settings.charset =
                quelvan::formats::settings_code_page(*files).value_or(settings.charset);
        response = quelvan::web::respond(input, *files, settings);
    }
    if (!response.log_line.empty()) {
        std::string line = "quelvan-web: " + std::to_string(response.status) + " " +
                           response.log_line + "\n";
        quelvan::write_all(2, line);
    }
    bool head = input.method == "HEAD";
    return quelvan::write_all(1, quelvan::web::cgi_output(response, head)) ? 0 : 1;
}
