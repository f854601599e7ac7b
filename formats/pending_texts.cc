/*
 * Turns a waiting text into the bytes of its file and back, and finds, reads, writes and removes
 * such files in the pending folder. The number ties it together: it makes the file name, stands in
 * the Number header, and must agree in both when a file is read. Nothing here takes the pending
 * lock, so a caller that picks the next number and then writes must hold it across both steps.
 */
#include "formats/pending_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/files.h"
#include "common/text.h"

namespace quelvan::formats {

namespace {

constexpr const char* kSuffix = ".MSG";

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string pending_file_name(int number) {
    // The longest int, sign and closing zero included, takes 12 characters, so 16 hold any number.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return digits + std::string(kSuffix);
}

std::optional<int> pending_file_number(std::string_view bare) {
    const std::string_view suffix(kSuffix);
    if (bare.size() <= suffix.size() ||
        upper(bare.substr(bare.size() - suffix.size())) != suffix)
        return std::nullopt;
    std::string_view digits = bare.substr(0, bare.size() - suffix.size());
    // Nine digits at most keep the value within an int, so atoi cannot overflow.
    if (digits.size() < 5 || digits.size() > 9 || !all_digits(digits))
        return std::nullopt;
    int number = std::atoi(std::string(digits).c_str());
    // Building the name again lets through only the one spelling of each number: "00003.msg"
    // passes, while "000003.MSG" gives 3, whose name is "00003.MSG", and is refused.
    if (number < 1 || pending_file_name(number) != upper(bare))
        return std::nullopt;
    return number;
}

std::string pending_bytes(const PendingText& text) {
    std::string bytes;
    // An empty value writes no header at all; parse_pending then leaves that field at its empty
    // default, so the two agree.
    auto header = [&](const char* key, std::string_view value) {
        if (!value.empty())
            bytes += std::string(key) + ": " + as_one_line(value) + "\n";
    };
    header("Number", std::to_string(text.number));
    header("Time", text.time);
    header("Via", text.via);
    header("From", text.call);
    header("Answer-To", text.answer_to);
    header("Server", text.server);
    header("Database", text.database);
    header("Subject", text.subject);
    header("Title", text.title);
    header("Message-Id", text.message_id);
    for (const auto& note : text.notes)
        header("Note", note);
    // The empty line ends the headers; the text follows byte for byte, so it may hold empty lines
    // or lines that look like headers.
    return bytes + "\n" + text.text;
}

std::optional<PendingText> parse_pending(std::string_view bytes) {
    PendingText text;
    std::size_t at = 0;
    for (;;) {
        // Each header line, and the empty line too, must end in LF; bytes that run out before the
        // empty line are no waiting file.
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            break;
        // The split is at the first ": ", so a value may hold more of them: "Title: TECH: Dipole"
        // gives the value "TECH: Dipole".
        std::size_t colon = line.find(": ");
        if (colon == std::string_view::npos)
            return std::nullopt;
        std::string key = lower(line.substr(0, colon));
        std::string value(line.substr(colon + 2));
        if (key == "number") {
            if (!all_digits(value) || value.size() > 9)
                return std::nullopt;
            text.number = std::atoi(value.c_str());
        } else if (key == "time") {
            text.time = value;
        } else if (key == "via") {
            text.via = value;
        } else if (key == "from") {
            text.call = value;
        } else if (key == "answer-to") {
            text.answer_to = value;
        } else if (key == "server") {
            text.server = value;
        } else if (key == "database") {
            text.database = value;
        } else if (key == "subject") {
            text.subject = value;
        } else if (key == "title") {
            text.title = value;
        } else if (key == "message-id") {
            text.message_id = value;
        } else if (key == "note") {
            // Notes add up in file order, whereas a repeated header of any other kind replaces the
            // earlier value.
            text.notes.push_back(value);
        }
        // A header of a later version is passed over.
    }
    // Catches both a missing Number header, which leaves 0, and a written "0", which passes the
    // digit test above.
    if (text.number < 1)
        return std::nullopt;
    text.text = std::string(bytes.substr(at));
    return text;
}

std::string pending_file_path(int number) {
    return std::string(kPendingDir) + pending_file_name(number);
}

std::string pending_lock_path() {
    return std::string(kPendingDir) + kPendingLockFile;
}

std::vector<int> pending_numbers(FileSystem& files) {
    std::vector<int> numbers;
    for (const auto& bare : files.find(kPendingDir, "*" + std::string(kSuffix))) {
        // The pattern matches any name with the suffix, so names that pending_file_name would not
        // give are dropped here.
        if (auto number = pending_file_number(bare))
            numbers.push_back(*number);
    }
    // Sorted as numbers, because by name "100000.MSG" would come before "99999.MSG".
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<PendingText> read_pending(FileSystem& files, int number) {
    const std::string bare = pending_file_name(number);
    if (!files.exists(kPendingDir, bare))
        return std::nullopt;
    std::optional<PendingText> text =
        parse_pending(files.read_bytes(pending_file_path(number)));
    // A file copied or renamed to another number is refused, since accepting or rejecting it would
    // otherwise act on the wrong number.
    if (text && text->number != number)
        return std::nullopt;
    return text;
}

void write_pending(FileSystem& files, const PendingText& text) {
    // The folder must be there before the output is opened in it.
    files.make_directories(kPendingDir);
    auto out = files.open_output(pending_file_path(text.number), WriteMode::Replace);
    out->write(pending_bytes(text));
    out->close();
}

void remove_pending(FileSystem& files, int number) {
    files.remove(pending_file_path(number));
}

std::string pending_time(const LocalTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year,
                  time.month, time.day, time.hour, time.minute, time.second);
    return text;
}

}  // namespace quelvan::formats
