/*
 * Builds the lines of the sysop's log and decides where its bytes go. log_line takes the current
 * local time and the stored callsign, log_record lays them out with the escaped text, and
 * write_output hands the line to the sink or to the descriptor. The callsign, the sink and the
 * opener are kept for the whole process, so a set_ call holds for everything written after it.
 */
#include "host/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/fd_open.h"
#include "host/host_error.h"

namespace quelvan::host {

namespace {

std::string& log_callsign() {
    static std::string call;
    return call;
}

LogSink& log_sink() {
    static LogSink sink;
    return sink;
}

LogFileOpener& log_file_opener() {
    static LogFileOpener opener;
    return opener;
}

}  // namespace

void set_log_file_opener(LogFileOpener opener) {
    log_file_opener() = std::move(opener);
}

void set_log_sink(LogSink sink) {
    log_sink() = std::move(sink);
}

bool write_output(int fd, std::string_view bytes) {
    // An empty std::function tests false, so setting an empty sink brings back the real write.
    // With a sink, the result is true whatever the sink did with the bytes.
    if (fd == 2 && log_sink()) {
        log_sink()(bytes);
        return true;
    }
    return write_all(fd, bytes);
}

void log_to_file(const std::string& file) {
    if (log_file_opener()) {
        log_file_opener()(file);
        return;
    }
    // With O_APPEND each write lands at the current end, so sessions that share one log do not
    // overwrite each other's lines.
    int fd = open_regular(file, O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (fd < 0 && (errno == ENXIO))
        throw HostError("log file " + file + " is not a regular file");
    if (fd < 0)
        throw HostError("cannot open log file " + file + ": " + std::strerror(errno));
    // Once descriptor 2 refers to the file, the first descriptor is no longer needed and is closed
    // on both paths.
    if (::dup2(fd, 2) < 0) {
        // close may change errno, so the reason of the dup2 failure is kept first.
        int saved = errno;
        ::close(fd);
        throw HostError("cannot log to " + file + ": " + std::strerror(saved));
    }
    ::close(fd);
}

void set_log_callsign(const std::string& call) {
    log_callsign() = call;
}

std::string log_escape(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes above 127 are negative and would pass the test for codes
        // below 32.
        unsigned char code = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (code < 32 || code == 127 || code == 255) {
            out += "\\x";
            // The high half comes first: ESC is 27, 27 >> 4 is 1 and 27 & 15 is 11, which gives
            // \x1B.
            out += hex[code >> 4];
            out += hex[code & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string log_record(const std::tm& time, long utc_offset, std::string_view call,
                       std::string_view text) {
    // The sign is printed apart from the digits, so an offset of -1800 gives 30 minutes and
    // "-00:30"; the hours alone, being 0, could not carry it.
    long offset_minutes = (utc_offset < 0 ? -utc_offset : utc_offset) / 60;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, time.tm_hour,
                  time.tm_min, time.tm_sec, utc_offset < 0 ? '-' : '+',
                  offset_minutes / 60, offset_minutes % 60);
    std::string line = stamp;
    line += ' ';
    line += call.empty() ? std::string("-") : log_escape(call);
    line += " bbshost: ";
    line += log_escape(text);
    line += '\n';
    return line;
}

void log_line(std::string_view text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    write_output(2, log_record(local, local.tm_gmtoff, log_callsign(), text));
}

}  // namespace quelvan::host
