// The request-line parser in both forms, on any bytes. Beyond not
// crashing, the record must keep the field rules: upper case throughout,
// no blank inside a word, a reply name without "@", a door name without a
// closing mark, and words that run out only at the end of the line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/request_line.h"
#include "common/text.h"
#include "fuzz/check.h"

namespace {

using quelvan::Form;
using quelvan::Request;

bool has_lower(std::string_view text) {
    for (char c : text) {
        if (c >= 'a' && c <= 'z')
            return true;
    }
    return false;
}

void check_form(std::string_view tail, Form form) {
    Request request = quelvan::parse_request(tail, form);
    bool markers = tail.find('*') != std::string_view::npos &&
                   tail.find('@') != std::string_view::npos;
    FUZZ_CHECK(request.complete == markers);

    FUZZ_CHECK(!has_lower(request.database) && !has_lower(request.reply) &&
               !has_lower(request.door) && !has_lower(request.command));
    FUZZ_CHECK(request.reply.find('@') == std::string::npos);
    FUZZ_CHECK(quelvan::trim_right(request.reply).size() == request.reply.size());
    if (form == Form::DoorManager) {
        FUZZ_CHECK(request.database.empty());
        FUZZ_CHECK(request.reply.find(' ') == std::string::npos);
    } else {
        FUZZ_CHECK(request.database.find('!') == std::string::npos);
        FUZZ_CHECK(request.database.find(' ') == std::string::npos);
        std::size_t at = request.database.find('@');
        FUZZ_CHECK(at == std::string::npos || at + 1 == request.database.size());
    }
    if (!request.complete) {
        FUZZ_CHECK(request.door.empty() && request.command.empty());
        for (const auto& word : request.args)
            FUZZ_CHECK(word.empty());
        return;
    }
    FUZZ_CHECK(request.door.find('>') == std::string::npos &&
               request.door.find(']') == std::string::npos);
    FUZZ_CHECK(request.command.find(' ') == std::string::npos);
    bool ended = false;
    for (const auto& word : request.args) {
        if (ended)
            FUZZ_CHECK(word.empty());
        ended = word.empty();
        for (char c : word) {
            FUZZ_CHECK(static_cast<unsigned char>(c) > ' ');
            FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
        }
    }
    // The names that become file names are refused or plain.
    if (quelvan::has_plain_names(request, form)) {
        FUZZ_CHECK(request.reply.empty() || quelvan::is_plain_name(request.reply));
        FUZZ_CHECK(request.door.empty() || quelvan::is_plain_name(request.door));
    }
    FUZZ_CHECK(quelvan::is_plain_name(quelvan::reply_base(request)) ||
               !quelvan::is_plain_name(request.reply));

    // Upper-casing first changes nothing: the parser does it itself.
    Request again = quelvan::parse_request(quelvan::upper(tail), form);
    FUZZ_CHECK(again.database == request.database && again.reply == request.reply &&
               again.door == request.door && again.command == request.command &&
               again.args == request.args);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view tail(reinterpret_cast<const char*>(data), size);
    check_form(tail, Form::Server);
    check_form(tail, Form::DoorManager);
    return 0;
}
