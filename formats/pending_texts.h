// The texts that wait for the sysop's say: a message that dbfile mail could
// not file at once (its sender is not trusted for the database, or the
// database could not be had) waits as one file in the folder pending/ of
// the site directory, numbered from 1, until dbfile accept files it or
// dbfile reject drops it.
//
// A waiting file is text with LF line ends (only the Linux side reads it):
// header lines "Key: value", an empty line, then the text exactly as it
// came (in the site's code page), which is what accept files:
//
//   Number: 3
//   Time: 2024-05-01 12:00:00
//   Via: fbb
//   From: N0ABC
//   Answer-To: N0ABC
//   Server: DBFILE
//   Database: TECH
//   Subject: Dipole for 40 m
//   Title: TECH: Dipole for 40 m
//   Note: N0ABC is not trusted for TECH
//
//   Cut it to 20 m a side.
//
// Header values are one line each: a line end or other control character
// in one is written as a blank.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"

namespace quelvan {
class FileSystem;
}

namespace quelvan::formats {

// The folder, in the site directory, and the lock that makes numbering and
// writing a waiting file one step among runs.
inline constexpr const char* kPendingDir = "pending/";
inline constexpr const char* kPendingLockFile = "PENDING.LCK";

// How a message came, and so how its sender is answered.
inline constexpr const char* kViaFbb = "fbb";
inline constexpr const char* kViaMail = "mail";

struct PendingText {
    int number = 0;
    std::string time;                // when it came: "YYYY-MM-DD HH:MM:SS", local time
    std::string via;                 // kViaFbb or kViaMail
    std::string call;                // the sender's call sign, as it would be filed
    std::string answer_to;           // the call or address an answer goes to; "" none
    std::string server;              // the name it was sent to, that answers come from
    std::string database;            // the database it is meant for; "" none found
    std::string subject;             // the subject it would be filed with
    std::string title;               // the title (or Subject header) as it came
    std::string message_id;          // an e-mail's Message-ID, for the answer
    std::vector<std::string> notes;  // why it waits, and what was changed
    std::string text;                // the text, as it would be filed
};

// "00003.MSG": the bare name of the waiting file numbered `number`, five
// digits at least.
std::string pending_file_name(int number);
// The number of a bare name that pending_file_name gives; nothing for any
// other name.
std::optional<int> pending_file_number(std::string_view bare);

// The path, from the site directory, of the waiting file numbered
// `number` ("pending/00003.MSG"), and of the waiting texts' lock.
std::string pending_file_path(int number);
std::string pending_lock_path();

// The file's bytes, and the file read back. parse_pending gives nothing
// for bytes that are no waiting file (no empty line after the headers, no
// number).
std::string pending_bytes(const PendingText& text);
std::optional<PendingText> parse_pending(std::string_view bytes);

// The numbers of the waiting files, lowest first.
std::vector<int> pending_numbers(FileSystem& files);

// The waiting text numbered `number`; nothing when there is none, or its
// file is no waiting file. Throws ExecutionError when it cannot be read.
std::optional<PendingText> read_pending(FileSystem& files, int number);

// Writes `text` as its number's file, safely (WriteMode::Replace), making
// the folder when it is missing. Throws ExecutionError.
void write_pending(FileSystem& files, const PendingText& text);

// Removes the waiting file numbered `number`. Throws ExecutionError.
void remove_pending(FileSystem& files, int number);

// The Time header of a text that came at `time`.
std::string pending_time(const LocalTime& time);

}  // namespace quelvan::formats
