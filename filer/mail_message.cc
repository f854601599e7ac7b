/*
 * Turns the raw bytes of an FBB server file or of an e-mail into one Message, keeping no state
 * between calls. The FBB reader splits the bytes into lines, checks the command line and cuts the
 * text out between the title and the end mark. The e-mail reader splits header from body, takes
 * sender, recipients, title and id from the header fields, then walks the MIME parts for the first
 * plain text, whose transfer encoding must be undone before its charset is converted. What cannot
 * be taken comes back with `problem` set, so a caller has to look there before it uses the text.
 */
#include "filer/mail_message.h"

#include <cctype>
#include <map>
#include <optional>

#include "common/code_page.h"
#include "common/text.h"

namespace quelvan::filer {

namespace {

// The lines of `bytes`, each without its LF and a CR before it.
std::vector<std::string_view> lines_of(std::string_view bytes) {
    // The lines are views into `bytes`, which must outlive them. A final LF opens no further line:
    // "a\r\nb\n" gives "a" and "b", and empty input gives no lines.
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string_view line = bytes.substr(at, next - at);
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = next;
    }
    return lines;
}

// The lines joined again, each ending CR LF, without the empty lines at
// the end (FBB adds one before /EX).
std::string text_of(const std::vector<std::string_view>& lines, std::size_t from,
                    std::size_t to) {
    while (to > from && trim(lines[to - 1]).empty())
        --to;
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text.append(lines[i]).append("\r\n");
    return text;
}

// `bytes` in `charset` converted to the code page; what it lacks becomes
// "?". Nothing when iconv knows no such charset.
std::optional<std::string> converted(std::string_view bytes, std::string charset,
                                     const std::string& code_page) {
    charset = upper(trim(charset));
    // This comes before the charset is looked at, so a text of ASCII bytes passes even when its
    // charset has a name iconv does not know.
    if (all_ascii(bytes))
        return std::string(bytes);
    // Eight-bit bytes that claim to be ASCII are most often UTF-8.
    if (charset.empty() || charset == "US-ASCII" || charset == "ASCII")
        charset = "UTF-8";
    try {
        // With //TRANSLIT iconv may put a similar character where the code page lacks the exact
        // one; the "?" below is for what is still left over.
        Converter converter(code_page + "//TRANSLIT", charset);
        return converter.whole(
            bytes, "?",
            charset == "UTF-8" ? Converter::Skip::Utf8Sequence : Converter::Skip::Byte);
    } catch (const UnknownConversion&) {
        return std::nullopt;
    }
}

// `text` with each "=" and two hexadecimal digits as the byte they stand
// for, and, in a header word's Q encoding (`underscore_is_blank`), each "_"
// as a blank; an "=" without two digits after it stays as it is.
std::string decode_equals_hex(std::string_view text, bool underscore_is_blank) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        int high = 0, low = 0;
        if (underscore_is_blank && text[i] == '_')
            bytes += ' ';
        else if (text[i] == '=' && i + 2 < text.size() &&
                 (high = hex_value(text[i + 1])) >= 0 &&
                 (low = hex_value(text[i + 2])) >= 0) {
            // "=C3" gives 12 * 16 + 3 = 195. For "=4G" the second digit fails, so the "=" is
            // copied alone and "4" and "G" follow as ordinary characters.
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

// One header or one part: its fields by lower-case name (the first of
// each), and its body.
struct Part {
    std::map<std::string, std::string> fields;
    // A view into the bytes given to read_part, not a copy: those bytes must outlive the Part. The
    // fields are copies.
    std::string_view body;

    std::string field(const std::string& name) const {
        auto found = fields.find(name);
        return found == fields.end() ? "" : found->second;
    }
    bool has(const std::string& name) const { return fields.count(name) > 0; }
};

// The header fields up to the first empty line, unfolded, and the body
// after it. Without an empty line, the whole is header.
Part read_part(std::string_view bytes) {
    Part part;
    std::string name;
    std::size_t at = 0;
    // A field is stored only when the next one begins or the header ends, because folded lines may
    // still add to its value. A repeated name keeps its first value, and an empty name stores
    // nothing.
    auto take = [&](const std::string& field, std::string value) {
        if (!field.empty() && !part.fields.count(field))
            part.fields[field] = std::string(trim(value));
    };
    std::string value;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        std::string_view line = bytes.substr(at, next - at);
        at = next;
        if (!line.empty() && line.back() == '\n')
            line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only a line with nothing in it ends the header. One holding just blanks is taken below
        // as a folded line, and the test must come first because line[0] needs a character.
        if (line.empty()) {
            part.body = bytes.substr(at);
            break;
        }
        if (line[0] == ' ' || line[0] == '\t') {
            value += " " + std::string(trim(line));  // a folded line goes on
            continue;
        }
        take(name, value);
        std::size_t colon = line.find(':');
        // A line without a colon gets an empty name, so `take` drops it along with any folded
        // lines after it.
        name = colon == std::string_view::npos ? "" : lower(trim(line.substr(0, colon)));
        value =
            colon == std::string_view::npos ? "" : std::string(line.substr(colon + 1));
    }
    take(name, value);
    return part;
}

// A Content-Type (or Content-Disposition) value: its first word in lower
// case, and its parameters by lower-case name, quotes taken away.
struct Kind {
    std::string type;
    std::map<std::string, std::string> parameters;
};

Kind kind_of(std::string_view value) {
    Kind kind;
    std::size_t at = value.find(';');
    // Without a ";" `at` is npos: the whole value is then the type, and the loop for parameters
    // does not run.
    kind.type = lower(trim(value.substr(0, at)));
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        std::size_t equals = value.find('=', at);
        if (equals == std::string_view::npos)
            break;
        std::string name = lower(trim(value.substr(at, equals - at)));
        std::size_t start = equals + 1;
        while (start < value.size() && (value[start] == ' ' || value[start] == '\t'))
            ++start;
        std::string parameter;
        if (start < value.size() && value[start] == '"') {
            std::size_t i = start + 1;
            for (; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                parameter += value[i];
            }
            // The search starts at the closing quote, so a ";" inside the quotes stays part of the
            // value: boundary="a;b" gives a;b.
            at = value.find(';', i);
        } else {
            at = value.find(';', start);
            parameter = std::string(trim(value.substr(start, at - start)));
        }
        kind.parameters[name] = parameter;
    }
    return kind;
}

// The body of a part with its transfer encoding undone.
std::string decoded_body(const Part& part) {
    std::string encoding = lower(part.field("content-transfer-encoding"));
    if (encoding == "base64")
        return decode_base64(part.body);
    if (encoding == "quoted-printable")
        return decode_quoted_printable(part.body);
    // Other encodings, and a part that names none, pass through unchanged.
    return std::string(part.body);
}

// The parts of a multipart body: what stands between its boundary lines.
std::vector<std::string_view> parts_of(std::string_view body,
                                       const std::string& boundary) {
    std::vector<std::string_view> parts;
    if (boundary.empty())
        return parts;
    const std::string dashes = "--" + boundary;
    std::size_t at = 0;
    std::optional<std::size_t> start;
    while (at <= body.size()) {
        std::size_t end = body.find('\n', at);
        // A last line without LF is treated as if one stood just past the end: next - 1 is then
        // body.size(), so the line keeps its last character, and `at` moves beyond the size, which
        // ends the loop.
        std::size_t next = end == std::string_view::npos ? body.size() + 1 : end + 1;
        std::string_view line = trim_right(body.substr(at, next - 1 - at));
        if (line.rfind(dashes, 0) == 0) {
            std::string_view rest = line.substr(dashes.size());
            // The rest is compared whole because one boundary may begin with another: with the
            // boundary "b1", the line "--b10" leaves "0" and is ordinary text. This also keeps a
            // nested multipart's lines apart from the outer ones.
            if (rest.empty() || rest == "--") {
                if (start) {
                    // The line end before the boundary belongs to it.
                    std::size_t stop = at;
                    // The checks against *start matter for an empty part, where one boundary line
                    // directly follows another: stop equals *start there, and stepping back would
                    // make the length below wrap round.
                    if (stop > *start && body[stop - 1] == '\n')
                        --stop;
                    if (stop > *start && body[stop - 1] == '\r')
                        --stop;
                    parts.push_back(body.substr(*start, stop - *start));
                }
                if (rest == "--")
                    break;
                // Until the first boundary line sets `start` no part is taken, so the preamble is
                // left out; the break above leaves out what follows the closing line.
                start = next;
            }
        }
        at = next;
    }
    return parts;
}

// What a part gives as the message's text.
struct Found {
    bool found = false;
    std::string text;
    std::string problem;
};

// The first text/plain part that is no attachment, depth first.
Found plain_text(const Part& part, const std::string& code_page, int depth) {
    Kind kind =
        kind_of(part.has("content-type") ? part.field("content-type") : "text/plain");
    // The limit bounds the recursion on nested messages. Multiparts at depths 0 to 7 are opened;
    // one at depth 8 fails the text/plain test below and gives nothing.
    if (kind.type.rfind("multipart/", 0) == 0 && depth < 8) {
        for (std::string_view inner : parts_of(part.body, kind.parameters["boundary"])) {
            Found found = plain_text(read_part(inner), code_page, depth + 1);
            // A problem ends the search as well: a plain text in an unknown charset is reported,
            // and no later part is tried in its place.
            if (found.found || !found.problem.empty())
                return found;
        }
        return {};
    }
    if (kind.type != "text/plain")
        return {};
    if (kind_of(part.field("content-disposition")).type == "attachment")
        return {};
    std::string charset = kind.parameters["charset"];
    std::optional<std::string> text = converted(decoded_body(part), charset, code_page);
    if (!text)
        return {false, "", "its charset \"" + charset + "\" is not one dbfile knows"};
    return {true, *text, ""};
}

// Set by a program, by RFC 3834's marks and those of lists and bounces.
bool sent_by_program(const Part& header, const std::string& from) {
    std::string auto_submitted = lower(header.field("auto-submitted"));
    std::string precedence = lower(header.field("precedence"));
    std::string return_path = header.field("return-path");
    // The comparisons below are in lower case, which `from` already is, since addresses_of lowers
    // it.
    std::string local = from.substr(0, from.find('@'));
    return (!auto_submitted.empty() && auto_submitted != "no") || precedence == "bulk" ||
           precedence == "junk" || precedence == "list" || header.has("list-id") ||
           (header.has("return-path") && trim(return_path) == "<>") ||
           local == "mailer-daemon" || local == "postmaster";
}

}  // namespace

std::string decode_base64(std::string_view text) {
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int value = c >= 'A' && c <= 'Z'   ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+'             ? 62
                    : c == '/'             ? 63
                                           : -1;
        if (c == '=')
            break;
        if (value < 0)
            continue;
        // Each letter adds six bits, and a byte is taken from the top once eight are there. "TWE="
        // brings 18 bits: "M" after the second letter, "a" after the third, and the two bits left
        // over are dropped. Older bits shifted out of `bits` do no harm, as they have been written
        // already.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

std::string decode_quoted_printable(std::string_view text) {
    std::string bytes;
    for (std::string_view line : lines_of(text)) {
        // Blanks at a line's end were added on the way.
        line = trim_right(line);
        // Tested before decoding, so an encoded "=3D" at the line's end is not taken for a soft
        // break. A blank written as "=20" likewise survives the trimming above.
        bool soft = !line.empty() && line.back() == '=';
        if (soft)
            line.remove_suffix(1);
        bytes += decode_equals_hex(line, false);
        if (!soft)
            bytes += "\r\n";
    }
    return bytes;
}

std::string decode_header_words(std::string_view value, const std::string& code_page) {
    std::string out;
    bool after_word = false;
    std::size_t at = 0;
    while (at < value.size()) {
        std::size_t open = value.find("=?", at);
        std::size_t q1 =
            open == std::string_view::npos ? open : value.find('?', open + 2);
        std::size_t q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
        // A missing mark passes npos down this chain, so `close` alone tells whether a whole
        // encoded word was found. The search starts after q2 because in "=?UTF-8?Q?=41?=" the
        // second "?" and the "=" of "=41" would otherwise look like the end.
        std::size_t close = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
        std::string_view plain = value.substr(
            at, open == std::string_view::npos ? std::string_view::npos : open - at);
        // "=?UTF-8?Q?A?= =?UTF-8?Q?B?=" thus gives "AB", while blanks before ordinary text or at
        // the end of the value are kept.
        if (after_word && trim(plain).empty() && close != std::string_view::npos) {
            // Blanks between two encoded words are not part of the text.
        } else {
            out += converted(plain, "UTF-8", code_page).value_or(std::string(plain));
        }
        if (close == std::string_view::npos)
            break;
        std::string charset(value.substr(open + 2, q1 - open - 2));
        charset = charset.substr(0, charset.find('*'));  // RFC 2231's language
        char encoding = static_cast<char>(std::toupper(value[q1 + 1]));
        std::string_view encoded = value.substr(q2 + 1, close - q2 - 1);
        std::string bytes =
            encoding == 'B' ? decode_base64(encoded) : decode_equals_hex(encoded, true);
        // A word in an unknown charset becomes a single "?", and the rest of the title is still
        // decoded.
        out += converted(bytes, charset, code_page).value_or("?");
        after_word = true;
        at = close + 2;
    }
    return out;
}

std::vector<std::string> addresses_of(std::string_view value) {
    std::vector<std::string> addresses;
    std::string current;
    bool quoted = false;
    int comment = 0;
    std::string angle;
    bool in_angle = false, had_angle = false;
    auto finish = [&] {
        // Once a "<" was seen, only what stood in the brackets counts, and the display name
        // gathered in `current` is ignored. Empty entries, as from a doubled comma, are dropped.
        std::string address = lower(trim(had_angle ? angle : current));
        if (!address.empty())
            addresses.push_back(address);
        current.clear();
        angle.clear();
        in_angle = had_angle = false;
    };
    for (char c : value) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            continue;
        }
        if (comment > 0) {
            // Comments nest, so the depth is counted and the text resumes only when it is back at
            // 0.
            comment += c == '(' ? 1 : c == ')' ? -1 : 0;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(')
            comment = 1;
        else if (c == '<')
            in_angle = had_angle = true, angle.clear();
        else if (c == '>')
            in_angle = false;
        else if (c == ',')
            finish();
        else if (in_angle)
            angle += c;
        else
            current += c;
    }
    finish();
    return addresses;
}

Message read_fbb_message(std::string_view bytes) {
    Message message;
    message.from_fbb = true;
    std::vector<std::string_view> lines = lines_of(bytes);
    if (lines.size() < 2) {
        message.problem = "it is no FBB message (no command and title lines)";
        return message;
    }
    // SP NAME [@ ROUTE] < FROM [$BID]
    std::vector<std::string> words;
    {
        std::string word;
        // The added blank makes the loop store the last word too.
        for (char c : std::string(lines[0]) + " ") {
            if (c == ' ' || c == '\t') {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
    }
    std::size_t from = 0;
    // The "<" must be a word of its own with another after it. Index 0 can never be the sender, so
    // `from` == 0 means none was found. "SP DBFILE < N0ABC" gives four words and `from` = 3.
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "<" && i + 1 < words.size())
            from = i + 1;
    }
    if (words.size() < 4 || upper(words[0]).rfind('S', 0) != 0 || from == 0) {
        message.problem = "it is no FBB message (its first line is not SP NAME < CALL)";
        return message;
    }
    message.to.push_back(upper(words[1]));
    message.from = upper(words[from]);
    message.title = std::string(trim(lines[1]));
    // The text ends at the last /EX (or a Ctrl-Z); the R: lines a
    // forwarding BBS puts first are its route, not the text.
    std::size_t end = lines.size();
    // The condition tests `i` before lowering it, so the body runs from the last line down to
    // index 2 and never reaches the command or title. Taking the last mark keeps an /EX quoted
    // within the text; without any mark the text runs to the end of the file.
    for (std::size_t i = lines.size(); i-- > 2;) {
        if (upper(trim(lines[i])) == "/EX" || lines[i].find('\x1a') == 0) {
            end = i;
            break;
        }
    }
    std::size_t start = 2;
    while (start < end && lines[start].rfind("R:", 0) == 0)
        ++start;
    message.text = text_of(lines, start, end);
    return message;
}

Message read_mail_message(std::string_view bytes, const std::string& code_page) {
    Message message;
    Part header = read_part(bytes);
    std::vector<std::string> from = addresses_of(header.field("from"));
    // Only the first From address counts as the sender. Without it the rest of the message is not
    // read.
    if (from.empty() || from[0].find('@') == std::string::npos) {
        message.problem = "it has no From address";
        return message;
    }
    message.from = from[0];
    for (const char* field : {"to", "cc"}) {
        for (const auto& address : addresses_of(header.field(field)))
            message.to.push_back(upper(address));
    }
    message.title =
        std::string(trim(decode_header_words(header.field("subject"), code_page)));
    std::string id = header.field("message-id");
    // The id keeps its angle brackets, and anything around them is cut off. Without both brackets
    // message_id stays empty.
    std::size_t open = id.find('<'), close = id.find('>', open);
    if (open != std::string::npos && close != std::string::npos)
        message.message_id = id.substr(open, close - open + 1);
    message.automatic = sent_by_program(header, message.from);
    Found text = plain_text(header, code_page, 0);
    // There is no early return here: a message whose text cannot be taken still carries its
    // sender, title, id and `automatic` mark.
    if (!text.problem.empty())
        message.problem = text.problem;
    else if (!text.found)
        message.problem = "it holds no plain text (only HTML or attachments)";
    message.text = text.text;
    return message;
}

}  // namespace quelvan::filer
