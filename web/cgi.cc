#include "web/cgi.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "formats/shared_settings.h"
#include "web/html.h"
#include "web/pages.h"

namespace quelvan::web {

namespace {

// Each log line stays one line whatever the request held.
void one_line(std::string& line) noexcept {
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
}

Response one_line_log(Response response) noexcept {
    one_line(response.log_line);
    for (auto& note : response.notes)
        one_line(note);
    return response;
}

// The 500 page for a failure. Should even that page fail to be made (memory
// short still), a bare 500 without a body: nothing is thrown past here, and
// the log line is copied only in here.
Response failure_page(std::string_view log_line,
                      const std::string& script_name) noexcept {
    try {
        return error_page(500, std::string(log_line), script_name);
    } catch (...) {
        Response bare;
        bare.status = 500;
        try {
            bare.log_line = "out of memory";  // short enough to need no allocation
        } catch (...) {
        }
        return bare;
    }
}

// The name of the site's code page: the web server's setting, else the
// site's QUELVAN.SET (read through `files`, so that it counts among the
// files a page is made of), else the default.
std::string code_page_name(const WebSettings& settings, FileSystem& files) {
    if (!settings.charset.empty())
        return settings.charset;
    return formats::settings_code_page(files).value_or(kDefaultCodePage);
}

// The site's code page; one that iconv does not know is the failure of an
// illegal function call.
CodePage site_code_page(const std::string& name) {
    try {
        return CodePage(name, std::string(kReplacementCharacter));
    } catch (const UnknownConversion&) {
        throw ExecutionError(error::illegal_function_call);
    }
}

bool host_name(std::string_view name) {
    if (name.empty() || name.size() > 253)
        return false;
    if (name.front() == '[')  // an IPv6 literal
        return name.back() == ']' &&
               name.find_first_not_of("0123456789abcdefABCDEF:.", 1) == name.size() - 1;
    return name.find_first_not_of(
               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
           std::string_view::npos;
}

Response answer(const CgiInput& input, FileSystem& files, const WebSettings& settings,
                const CgiEnvironment& environment) {
    ParsedRequest parsed = parse_request(input);
    ReadTimes read(files);
    const std::string charset = code_page_name(settings, read);
    if (parsed.refusal) {
        std::string log = parsed.refusal->reason + " (" + input.method + " " +
                          input.path_info + "?" + input.query + ")";
        Refusal refusal = *parsed.refusal;
        refusal.reason = log;
        if (refusal.status == 404 && input.path_info.size() <= kMaxPathLength)
            refusal.told = "There is no page " + input.path_info + " in this view.";
        Response response;
        try {
            // The site's header on the refusal page, when the site can be read.
            CodePage code_page = site_code_page(charset);
            Site site = read_site(read, settings.databases);
            PageContext context{read, code_page, site, input.script_name, ""};
            response =
                refusal_page(refusal, parsed.database, &context, input.script_name);
        } catch (const ExecutionError&) {
            response = refusal_page(refusal, parsed.database, nullptr, input.script_name);
        }
        return response;  // no-store: a refusal is never cached
    }
    CodePage code_page = site_code_page(charset);
    Site site = read_site(read, settings.databases);
    PageContext context{read, code_page, site, input.script_name,
                        link_origin(settings, environment)};
    Response response = make_page(*parsed.page, context);
    if (!response.log_line.empty())
        response.log_line += " (" + input.path_info + ")";
    for (auto& note : response.notes)
        note += " (" + input.path_info + "?" + input.query + ")";
    apply_caching(response, environment, read.newest(), settings.max_age);
    return response;
}

// The log line of a failure: what failed, and the file last opened.
std::string failure_line(const ExecutionError& failure, FileSystem& files,
                         const WebSettings& settings) {
    std::string file = files.last_opened();
    std::string line = "error " + std::to_string(failure.number()) + " " +
                       std::string(error_message(failure.number()));
    if (failure.number() == error::illegal_function_call)
        line +=
            " (is the code page " + code_page_name(settings, files) + " known to iconv?)";
    if (!file.empty())
        line += ", last file " + file;
    return line;
}

}  // namespace

std::string link_origin(const WebSettings& settings, const CgiEnvironment& environment) {
    if (!settings.origin.empty())
        return settings.origin;
    bool https = environment.https == "on" || environment.https == "ON" ||
                 environment.request_scheme == "https";
    std::string origin = https ? "https://" : "http://";
    if (!host_name(environment.server_name))
        return origin + "localhost";
    origin += environment.server_name;
    const std::string& port = environment.server_port;
    bool plain_port = !port.empty() && port.size() <= 5 &&
                      port.find_first_not_of("0123456789") == std::string::npos;
    if (plain_port && port != (https ? "443" : "80"))
        origin += ":" + port;
    return origin;
}

std::optional<int> max_age_setting(std::string_view text) {
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int seconds = std::stoi(std::string(text));
    if (seconds > kLongestMaxAge)
        return std::nullopt;
    return seconds;
}

Response respond(const CgiInput& input, FileSystem& files, const WebSettings& settings,
                 const CgiEnvironment& environment) noexcept {
    try {
        try {
            return one_line_log(answer(input, files, settings, environment));
        } catch (const ExecutionError& failure) {
            return one_line_log(
                failure_page(failure_line(failure, files, settings), input.script_name));
        } catch (const std::bad_alloc&) {
            return failure_page("out of memory", input.script_name);
        } catch (const std::exception& failure) {
            return one_line_log(failure_page(
                std::string("unexpected failure: ") + failure.what(), input.script_name));
        }
    } catch (...) {
        // Anything else thrown, or a failure while the log line of one
        // above was made.
        return failure_page("unexpected failure of an unknown kind", input.script_name);
    }
}

}  // namespace quelvan::web
