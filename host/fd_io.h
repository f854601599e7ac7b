// bbshost's writes to its descriptors and to the sysop's log.
//
// Every line of the sysop's log starts with the local time in ISO 8601
// form and the callsign it concerns ("-" before one is known), so that a
// sysop can tell sessions apart in one shared log:
//   2024-05-01T14:03:22+02:00 N0CALL session started from 127.0.0.1 port 40312
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "common/fd_write.h"

namespace quelvan::host {

// The callsign that later log lines carry; "" for none yet.
void set_log_callsign(const std::string& call);

// A line of bbshost's own on the sysop's log (standard error).
void log_line(std::string_view text);

// Where the bytes of the sysop's log go instead of standard error: a test
// that runs bbshost in its process keeps them. An empty sink sends them
// to standard error again.
using LogSink = std::function<void(std::string_view bytes)>;
void set_log_sink(LogSink sink);

// What log_to_file does instead of sending standard error to the file, for
// a test that keeps the log of a run in its process; empty for the real
// thing.
using LogFileOpener = std::function<void(const std::string& file)>;
void set_log_file_opener(LogFileOpener opener);

// Sends standard error, the sysop's log, to `file` (appended to, made when
// missing) from now on: under inetd or ax25d standard error is the user's
// connection. Only a regular file is a log: a FIFO without a reader would
// hold bbshost for good. Throws HostError when it cannot.
void log_to_file(const std::string& file);

// Writes `bytes` to bbshost's descriptor `fd` (see write_all). Standard
// error is the sysop's log: what goes there goes where the log goes.
bool write_output(int fd, std::string_view bytes);

// The log line for `text` at `time` (local time, `utc_offset` seconds east
// of UTC), with its line end. `text` is escaped (see log_escape).
std::string log_record(const std::tm& time, long utc_offset, std::string_view call,
                       std::string_view text);

// `text` as it may stand in the log: control bytes, DEL and 0xFF as \xHH,
// a backslash as \\ (so nothing a user typed can forge a log line or move a
// sysop's terminal). Other bytes stay as they are.
std::string log_escape(std::string_view text);

}  // namespace quelvan::host
