/*
 * Takes the request line apart by scanning it once, marker by marker, with the fields expected in
 * a fixed order: database, reply, door, command, arguments. The scans share one position, so
 * parse_request must call them in that order. The other functions work on the finished record or
 * build the line beforehand.
 */
#include "common/request_line.h"

#include "common/text.h"

namespace quelvan {

namespace {

// One left-to-right pass over the prepared line, shared by every field
// scan: each scan starts where the previous one stopped, so the character
// that stopped a scan is looked at again by the next.
class Scanner {
  public:
    explicit Scanner(std::string line) : line_(std::move(line)) {}

    std::string database() {
        std::string field;
        // In these scans, state 0 means the marker is still to come, 1 that it was just seen, and
        // 2 that the field is being read. Moving from 1 to 2 after the append keeps the marker
        // itself out of the field.
        int state = 0;
        for (; pos_ < line_.size(); ++pos_) {
            char c = line_[pos_];
            if (c == '!')
                state = 1;
            if (state == 2)
                field += c;
            if (state == 1)
                state = 2;
            if (c == ' ' || c == '@')
                break;
        }
        return std::string(trim_right(field));
    }

    std::string reply(Form form) {
        std::string field;
        int state = 0;
        for (; pos_ < line_.size(); ++pos_) {
            char c = line_[pos_];
            if (c == '@')
                state = 1;
            if (state == 2)
                field += c;
            if (state == 1)
                state = 2;
            // The server form skips blanks before "@", including the one that stopped database();
            // the door manager form stops at the first blank, even with no "@" seen.
            if (c == ' ' && (state == 2 || form == Form::DoorManager))
                break;
        }
        return std::string(trim_right(field));
    }

    // Here 1 becomes 2 before the bracket test, so reading starts at the character after the
    // bracket. Blanks inside the brackets are kept. Without a closing bracket the scan uses up the
    // line, leaving command and arguments empty.
    std::string door() {
        std::string field;
        int state = 0;
        for (; pos_ < line_.size(); ++pos_) {
            char c = line_[pos_];
            if (state == 1)
                state = 2;
            if (c == '<' || c == '[')
                state = 1;
            if (c == '>' || c == ']')
                break;
            if (state == 2)
                field += c;
        }
        return field;
    }

    std::string command() {
        std::string field;
        int state = 0;
        for (; pos_ < line_.size(); ++pos_) {
            char c = line_[pos_];
            if (c == '*')
                state = 1;
            if (state == 2)
                field += c;
            if (state == 2 && c == ' ')
                break;
            if (state == 1)
                state = 2;
        }
        return upper(trim_right(field));
    }

    std::string argument() {
        std::string field;
        int state = 0;
        for (; pos_ < line_.size(); ++pos_) {
            // Unsigned, so that bytes from 0x80 up count as part of a word instead of as negative
            // values below the blank.
            unsigned char c = static_cast<unsigned char>(line_[pos_]);
            if (c > ' ')
                state = 1;
            if (state == 1)
                field += static_cast<char>(c);
            if (state == 2 && c == ' ')
                break;
            if (state == 1)
                state = 2;
        }
        return field;
    }

    // Looks through the whole line, wherever the scan stands.
    bool holds(char marker) const { return line_.find(marker) != std::string::npos; }

  private:
    std::string line_;
    std::size_t pos_ = 0;
};

}  // namespace

// For "!BOOKS @JOE <OPUS> *FIND CAT DOG" in server form: database BOOKS, reply JOE, door OPUS,
// command FIND, arguments CAT and DOG, the other five empty.
Request parse_request(std::string_view tail, Form form) {
    Scanner scan{std::string(trim_left(upper(tail)))};
    Request request;
    if (form == Form::Server)
        request.database = scan.database();
    request.reply = scan.reply(form);
    if (!scan.holds('*') || !scan.holds('@'))
        return request;
    request.complete = true;
    request.door = scan.door();
    request.command = scan.command();
    // Words beyond the seventh are ignored.
    for (auto& word : request.args)
        word = scan.argument();
    return request;
}

std::string join_arguments(const std::vector<std::string>& args) {
    std::string tail;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0)
            tail += ' ';
        tail += args[i];
    }
    return tail;
}

std::string reply_base(const Request& request) {
    return request.reply.empty() ? "LO" : request.reply;
}

bool has_plain_names(const Request& request, Form form) {
    auto plain_or_empty = [](const std::string& name) {
        return name.empty() || is_plain_name(name);
    };
    // The door manager form never fills in the database, so it is not checked there.
    return plain_or_empty(request.reply) && plain_or_empty(request.door) &&
           (form == Form::DoorManager || plain_or_empty(request.database));
}

}  // namespace quelvan
