#include "formats/shared_settings.h"

#include <cmath>
#include <cstdlib>

#include "common/code_page.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "common/lines.h"
#include "common/text.h"

namespace quelvan::formats {

namespace {

// A number of seconds above 0 and at most the longest limit, or nothing.
std::optional<double> seconds_of(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0 ||
        value > kLongestTimeLimit) {
        return std::nullopt;
    }
    return value;
}

// Takes one `key = value` line into `settings`; the problem, or "".
std::string take_line(std::string_view line, SharedSettings& settings) {
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return "not a setting (key = value)";
    std::string key = lower(trim(line.substr(0, equals)));
    std::string value(trim(line.substr(equals + 1)));
    if (key == "charset") {
        if (!named_code_page(value))
            return "charset takes CP437 or LATIN1, not \"" + value + "\"";
        settings.charset = upper(value);
    } else if (key == "log") {
        if (value.empty())
            return "log needs a file";
        settings.log = value;
    } else if (key == "time-limit" || key == "pg-time-limit") {
        auto seconds = seconds_of(value);
        if (!seconds)
            return key + " needs a number of seconds above 0, not \"" + value + "\"";
        (key == "time-limit" ? settings.time_limit : settings.pg_time_limit) = seconds;
    } else {
        return "unknown setting \"" + key + "\"";
    }
    return "";
}

}  // namespace

SharedSettingsRead parse_shared_settings(std::string_view text) {
    SharedSettingsRead read;
    std::size_t number = 0;
    for (const std::string& raw : split_lines(text)) {
        ++number;
        std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#')
            continue;
        std::string problem = take_line(line, read.settings);
        if (!problem.empty()) {
            read.problems.push_back(std::string(kSharedSettingsFile) + " line " +
                                    std::to_string(number) + ": " + problem);
        }
    }
    return read;
}

SharedSettingsRead read_shared_settings(FileSystem& files) {
    try {
        if (!files.exists("", kSharedSettingsFile))
            return {};
        return parse_shared_settings(files.read_bytes(kSharedSettingsFile));
    } catch (const ExecutionError& failure) {
        SharedSettingsRead read;
        read.problems.push_back(std::string(kSharedSettingsFile) + ": " +
                                std::string(error_message(failure.number())));
        return read;
    }
}

std::optional<std::string> settings_code_page(FileSystem& files) {
    SharedSettings settings = read_shared_settings(files).settings;
    if (!settings.charset)
        return std::nullopt;
    return named_code_page(*settings.charset);
}

std::string new_shared_settings() {
    return "# " + std::string(kSharedSettingsFile) +
           ": what bbshost, the web view and dbfile list share (quelvan-site(5)).\n"
           "# A setting left out keeps each program's own default; remove the # to\n"
           "# set one. Options and the environment override what is set here.\n"
           "# charset = CP437\n"
           "# log = /var/log/quelvan/bbshost.log\n"
           "# time-limit = 60\n"
           "# pg-time-limit = 10\n";
}

}  // namespace quelvan::formats
