/*
 * Supplies the pieces pages are built from: escaped text, percent-encoded URL parts, and the
 * opening and closing markup. append_escaped does the escaping for both escape and the title in
 * page_start, relying on sequence_length to tell whole UTF-8 sequences from stray bytes.
 * page_start leaves the body element open, so the caller adds its content and then page_end.
 */
#include "web/html.h"

#include "common/text.h"

namespace quelvan::web {

namespace {

// The length of the well-formed UTF-8 sequence at `at`, 0 when there is
// none.
std::size_t sequence_length(std::string_view text, std::size_t at) {
    unsigned char c = text[at];
    std::size_t length;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    // Lead bytes 0xc0 and 0xc1 could only begin overlong forms, and those above 0xf4 only values
    // past U+10FFFF; they end in the last branch, as do continuation bytes standing alone.
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        // The second byte's range shrinks for four lead bytes: 0xe0 and 0xf0 would otherwise allow
        // overlong forms, 0xed surrogates, and 0xf4 values past U+10FFFF. So ed 9f bf is accepted
        // and ed a0 80 is not.
        if (c == 0xe0)
            low = 0xa0;
        if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    // Must come before the reads below, which would run past the end on a sequence cut short.
    if (at + length > text.size())
        return 0;
    unsigned char second = text[at + 1];
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(text[at + k]) & 0xc0) != 0x80)
            return 0;
    return length;
}

// Small enough to send with every page; readable from 360 pixels up. The
// tables keep their column widths from page to page (fixed layout); a
// text keeps its own line breaks and alignment and scrolls sideways inside
// its box on a narrow screen, the page itself never wider than the screen.
constexpr std::string_view kStyle =
    "body{font-family:system-ui,sans-serif;margin:0 auto;padding:0 .75rem;"
    "max-width:60rem;line-height:1.45;color:#111;background:#fdfdf8}"
    "a{color:#0645ad}a:focus{outline:2px solid #d60}"
    "header{border-bottom:1px solid #bbb;margin-bottom:.5rem}"
    "header p{margin:.4rem 0 .1rem;font-weight:bold}"
    "header ol{list-style:none;padding:0;margin:0 0 .4rem;display:flex;flex-wrap:wrap}"
    "header li+li:before{content:\"\\203A\";padding:0 .4rem;color:#666}"
    "header li{overflow-wrap:anywhere}"
    "h1{font-size:1.35rem;margin:.6rem 0;overflow-wrap:anywhere}"
    "h2{font-size:1.1rem;margin:.6rem 0}"
    "p{overflow-wrap:anywhere}"
    "table{border-collapse:collapse;width:100%;table-layout:fixed}"
    "col.n{width:3.2rem}col.f{width:7.5rem}"
    "caption{text-align:left;padding:.2rem 0;color:#444}"
    "th,td{text-align:left;vertical-align:top;padding:.3rem .4rem;"
    "border-bottom:1px solid #ddd;overflow-wrap:anywhere}"
    "td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "pre{font-family:ui-monospace,monospace;font-size:.9rem;white-space:pre;"
    "overflow-x:auto;background:#f3f3ea;padding:.6rem;border:1px solid #ddd}"
    "form{margin:.6rem 0}input,select,button{font-size:1rem;margin:.2rem 0}"
    "input[type=search]{width:100%;max-width:24rem;box-sizing:border-box}"
    "nav ul{list-style:none;padding:0;display:flex;flex-wrap:wrap;gap:.4rem 1.2rem}"
    "dt{font-weight:bold;margin-top:.6rem}dd{margin-left:1rem;overflow-wrap:anywhere}";

}  // namespace

// Appends to out without clearing it. Both kinds of quote are escaped too, so the result also fits
// inside a quoted attribute value.
void append_escaped(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        if (c >= 0x80) {
            std::size_t length = sequence_length(text, i);
            // Only one byte is skipped, so the next is tried as a new start: ed a0 80 becomes
            // three replacement characters, while a valid letter after a stray lead byte survives.
            if (length == 0) {
                out += kReplacementCharacter;
                ++i;
            } else {
                out.append(text.data() + i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '\t':
            case '\n':
                out += static_cast<char>(c);
                break;
            default:
                // Control characters other than tab and newline are replaced, carriage return
                // included.
                if (c < 0x20 || c == 0x7f)
                    out += kReplacementCharacter;
                else
                    out += static_cast<char>(c);
        }
        ++i;
    }
}

std::string escape(std::string_view utf8) {
    std::string out;
    // Leaves an eighth to spare for the longer entities, 900 bytes for a text of 800; a text that
    // needs more just makes the string grow.
    out.reserve(utf8.size() + utf8.size() / 8);
    append_escaped(out, utf8);
    return out;
}

// Works on bytes, not characters, so text in any encoding comes back unchanged when decoded.
// Separators such as "/", "&" and "?" are encoded as well, so this is for one path segment or
// query value, never a whole URL.
std::string url_part(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        bool plain = is_letter_or_digit(static_cast<char>(c)) || c == '-' || c == '.' ||
                     c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // c is unsigned, which keeps both indexes within 0 to 15: "/" is 0x2f and gives "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string page_start(std::string_view title, std::string_view head_links) {
    // The empty data: icon keeps browsers from asking the server for a favicon.
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<link rel=\"icon\" href=\"data:,\">\n<title>";
    append_escaped(out, title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n";
    // Goes in unescaped, unlike the title, so the caller must pass finished markup with its values
    // already escaped.
    out += head_links;
    out += "</head>\n<body>\n";
    return out;
}

std::string page_end() {
    return "</body>\n</html>\n";
}

}  // namespace quelvan::web
