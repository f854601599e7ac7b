#include "web/cgi.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "common/code_page.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "web/html.h"
#include "web/pages.h"

namespace quelvan::web {

namespace {

// The log line stays one line whatever the request held.
Response one_line_log(Response response) noexcept {
    for (char& c : response.log_line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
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

// The site's code page; one that iconv does not know is the failure of an
// illegal function call.
CodePage site_code_page(const std::string& name) {
    try {
        return CodePage(name, std::string(kReplacementCharacter));
    } catch (const UnknownConversion&) {
        throw ExecutionError(error::illegal_function_call);
    }
}

Response answer(const CgiInput& input, FileSystem& files, const WebSettings& settings) {
    ParsedRequest parsed = parse_request(input);
    if (parsed.refusal)
        return error_page(parsed.refusal->status,
                          parsed.refusal->reason + " (" + input.method + " " +
                              input.path_info + "?" + input.query + ")",
                          input.script_name);
    CodePage code_page = site_code_page(settings.charset);
    Site site = read_site(files, settings.databases);
    PageContext context{files, code_page, site, input.script_name};
    Response response = make_page(*parsed.page, context);
    if (!response.log_line.empty())
        response.log_line += " (" + input.path_info + ")";
    return response;
}

// The log line of a failure: what failed, and the file last opened.
std::string failure_line(const ExecutionError& failure, FileSystem& files,
                         const WebSettings& settings) {
    std::string file = files.last_opened();
    std::string line = "error " + std::to_string(failure.number()) + " " +
                       std::string(error_message(failure.number()));
    if (failure.number() == error::illegal_function_call)
        line += " (is the code page " + settings.charset + " known to iconv?)";
    if (!file.empty())
        line += ", last file " + file;
    return line;
}

}  // namespace

Response respond(const CgiInput& input, FileSystem& files,
                 const WebSettings& settings) noexcept {
    try {
        try {
            return one_line_log(answer(input, files, settings));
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
