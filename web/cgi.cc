#include "web/cgi.h"

#include <new>

#include "common/execution_error.h"
#include "common/files.h"
#include "web/charset.h"
#include "web/pages.h"

namespace quelvan::web {

namespace {

// The log line stays one line whatever the request held.
Response one_line_log(Response response) {
    for (char& c : response.log_line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return response;
}

Response answer(const CgiInput& input, FileSystem& files, const WebSettings& settings) {
    ParsedRequest parsed = parse_request(input);
    if (parsed.refusal)
        return error_page(parsed.refusal->status,
                          parsed.refusal->reason + " (" + input.method + " " +
                              input.path_info + "?" + input.query + ")",
                          input.script_name);
    try {
        Charset charset(settings.charset);
        Site site = read_site(files, settings.databases);
        PageContext context{files, charset, site, input.script_name};
        Response response = make_page(*parsed.page, context);
        if (!response.log_line.empty())
            response.log_line += " (" + input.path_info + ")";
        return response;
    } catch (const ExecutionError& failure) {
        std::string file = files.last_opened();
        std::string line = "error " + std::to_string(failure.number()) + " " +
                           std::string(error_message(failure.number()));
        if (failure.number() == error::illegal_function_call)
            line += " (is the code page " + settings.charset + " known to iconv?)";
        if (!file.empty())
            line += ", last file " + file;
        return error_page(500, line, input.script_name);
    } catch (const std::bad_alloc&) {
        return error_page(500, "out of memory", input.script_name);
    }
}

}  // namespace

Response respond(const CgiInput& input, FileSystem& files, const WebSettings& settings) {
    return one_line_log(answer(input, files, settings));
}

}  // namespace quelvan::web
