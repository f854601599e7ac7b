/*
 * Builds the bytes of an answer, either as a message for FBB's import file or as an e-mail, and
 * delivers them by appending to that file or by feeding a mail program's standard input. The two
 * builders only turn an Answer into bytes; the two delivering functions take finished bytes and
 * return an empty string for success or the reason for a failure. On the FBB side the import
 * file's path also fixes the name of its lock, and the append takes place between making that lock
 * and unlinking it.
 */
#include "filer/answer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "common/code_page.h"
#include "common/command_line.h"
#include "common/disk.h"
#include "common/fd_write.h"
#include "common/lines.h"
#include "common/text.h"
#include "filer/import_folder.h"

extern char** environ;

namespace quelvan::filer {

namespace {

// Debian's fbb.conf, and FBB's import file when fbb.conf names none.
constexpr const char* kFbbConfig = "/etc/ax25/fbb/fbb.conf";
constexpr const char* kFbbImportFile = "/var/ax25/fbb/mail/mail.in";
// How long an FBB lock may stand before it is taken as left behind.
constexpr std::int64_t kStaleFbbLock = 3600;

// Takes three bytes at a time as one 24-bit value and writes it as four letters of six bits each.
// A last group of one or two bytes is filled up with zero bits and closed with "==" or "=": "A"
// gives "QQ==", "AB" gives "QUI=". Empty input gives empty text.
std::string base64(std::string_view bytes) {
    static const char* const letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The cast keeps a byte of 128 or more from being sign-extended over the bits above it.
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            value |= static_cast<unsigned char>(bytes[i + 2]);
        text += letters[(value >> 18) & 63];
        text += letters[(value >> 12) & 63];
        text += i + 1 < bytes.size() ? letters[(value >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? letters[value & 63] : '=';
    }
    return text;
}

// A header value: as it is in ASCII, else one encoded word of UTF-8.
std::string header_value(const std::string& utf8) {
    if (all_ascii(utf8))
        return utf8;
    return "=?UTF-8?B?" + base64(utf8) + "?=";
}

// The value of `key` in an fbb.conf (`key = value`, # comments).
std::optional<std::string> fbb_setting(std::string_view conf, std::string_view key) {
    std::optional<std::string> value;
    for (const std::string& line : split_lines(conf)) {
        std::string_view text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        std::size_t equals = text.find('=');
        // Only the file's side is put in lower case, so `key` must be given in lower case. The
        // value keeps its case, and a later line with the same key replaces an earlier one.
        if (equals != std::string_view::npos &&
            lower(trim(text.substr(0, equals))) == key)
            value = std::string(trim(text.substr(equals + 1)));
    }
    return value;
}

}  // namespace

std::string answer_title(const std::string& title) {
    // The title ends up on a line of its own in both kinds of answer, so a line break inside it
    // must not start another line.
    std::string line = controls_as_blanks(trim(title));
    if (lower(line.substr(0, 3)) == "re:")
        return line;
    return "Re: " + line;
}

std::string fbb_answer_bytes(const Answer& answer) {
    std::string bytes = "SP " + controls_as_blanks(answer.to) + " < " +
                        controls_as_blanks(answer.from) + "\n" +
                        answer_title(answer.title) + "\n";
    for (const auto& line : answer.lines) {
        std::string text = controls_as_blanks(line);
        // The test ignores case and surrounding blanks, while the line itself keeps both: "/ex" is
        // written as " /ex". The closing /EX thus stays the only line that consists of just that.
        if (upper(trim(text)) == "/EX")
            text = " " + text;
        bytes += text + "\n";
    }
    return bytes + "/EX\n";
}

std::string mail_answer_bytes(const Answer& answer, const std::string& own_address,
                              const std::string& code_page) {
    // The title gets its "Re: " and loses its controls while still in the code page, and only then
    // becomes UTF-8, which header_value expects.
    CodePage shown(code_page, "?");
    std::string bytes = "From: " + controls_as_blanks(own_address) + "\n" +
                        "To: " + controls_as_blanks(answer.to) + "\n" + "Subject: " +
                        header_value(shown.to_utf8(answer_title(answer.title))) + "\n";
    // Without an id both threading headers are left out, rather than written with no value. The
    // empty line that ends the fixed headers below separates them from the text.
    if (!answer.message_id.empty())
        bytes += "In-Reply-To: " + controls_as_blanks(answer.message_id) + "\n" +
                 "References: " + controls_as_blanks(answer.message_id) + "\n";
    bytes +=
        "Auto-Submitted: auto-replied\n"
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=UTF-8\n"
        "Content-Transfer-Encoding: 8bit\n"
        "\n";
    for (const auto& line : answer.lines)
        bytes += shown.to_utf8(controls_as_blanks(line)) + "\n";
    return bytes;
}

std::string fbb_import_file(Disk& disk, const std::optional<std::string>& configured,
                            const std::optional<std::string>& fbb_config) {
    if (configured)
        return *configured;
    RegularFileInput in(disk);
    std::string conf;
    // A file that cannot be opened leaves `conf` empty, so the lookup finds nothing and the
    // default import file is used.
    if (in.open(fbb_config.value_or(kFbbConfig))) {
        char buffer[4096];
        for (std::size_t got; (got = in.read(buffer, sizeof buffer)) > 0;)
            conf.append(buffer, got);
    }
    return fbb_setting(conf, "import").value_or(kFbbImportFile);
}

std::string fbb_lock_file(const std::string& import_file) {
    std::size_t slash = import_file.rfind('/');
    std::size_t dot = import_file.rfind('.');
    // A dot before the last slash belongs to a directory, not to an extension: "/var/fbb.d/mail"
    // becomes "/var/fbb.d/mail.lck" and is not cut at "fbb".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return import_file + ".lck";
    return import_file.substr(0, dot) + ".lck";
}

std::string append_to_import_file(Disk& disk, const std::string& import_file,
                                  const std::string& bytes, double wait_seconds,
                                  std::int64_t now) {
    const std::string lock = fbb_lock_file(import_file);
    std::unique_ptr<DiskFile> held;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Making the file is itself the test for a holder, so two runs cannot both find the lock
        // free and then both take it.
        int error = disk.open(lock, OpenFor::CreateNew, held, Links::NoFollow, 0644);
        if (error == 0)
            break;
        // Waiting helps only while the lock exists; another error, such as a missing directory, is
        // reported at once.
        if (error != EEXIST)
            return "cannot make FBB's lock " + lock + ": " + std::strerror(error);
        FileInfo info;
        if (disk.stat(lock, info, Links::NoFollow) == 0 &&
            now - info.modified > kStaleFbbLock) {
            disk.unlink(lock);
            continue;
        }
        double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                .count();
        // Checked after a failed attempt, so a wait of 0 still gives one try. The steady clock
        // keeps changes of the system time out of the count.
        if (waited >= wait_seconds)
            return "FBB's lock " + lock + " stood for " +
                   command_line::number_text(waited) + " seconds";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The lock is held by the file's existence, not by the open descriptor, so closing it here
    // gives nothing up.
    held->close();
    std::unique_ptr<DiskFile> file;
    int error = disk.open(import_file, OpenFor::Append, file, Links::NoFollow, 0644);
    if (error == 0)
        error = file->write(bytes);
    if (error == 0)
        error = file->sync();
    // Closing can report a write error too, but the first error is the one kept for the message.
    if (file) {
        int closed = file->close();
        error = error == 0 ? closed : error;
    }
    // Removed after a failure as well, since FBB would otherwise go on waiting for a run that has
    // finished.
    disk.unlink(lock);
    if (error != 0)
        return "cannot write FBB's import file " + import_file + ": " +
               std::strerror(error);
    return "";
}

std::string send_mail(const std::string& program, const std::string& bytes) {
    int in[2];
    // Close-on-exec keeps the write end out of the program; with a copy of its own it would never
    // see the end of its input. The duplicate made as descriptor 0 does not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return std::string("cannot make a pipe: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // -t takes the recipient from the To header, and -oi keeps a line holding a single dot from
    // ending the message. `argv` points into these strings, so they must outlive the spawn.
    std::vector<std::string> words = {program, "-oi", "-t"};
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // Once the program runs, this side gives up its read end; if it kept it, a write to a full
    // pipe could block forever after the program had ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (spawned != 0) {
        ::close(in[1]);
        return "cannot run " + program + ": " + std::strerror(spawned);
    }
    // A program that ends before it has read everything must not end this
    // run too.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    (void)write_all(in[1], bytes);  // a program that stops reading is told by its status
    ::close(in[1]);
    ::sigaction(SIGPIPE, &before, nullptr);
    // The wait comes after the write end is closed, because a program that reads to the end of its
    // input would not finish before that.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit status and is reported as 128.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return program + " did not take the answer (status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128) + ")";
    return "";
}

}  // namespace quelvan::filer
