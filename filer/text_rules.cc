/*
 * Checks what the sysop gives for an index line and a text, and brings accepted values into their
 * filed form. The checks stop at the first problem and return it as a message, with "" for none;
 * they change nothing, so the caller still has to apply filed_call and filed_subject. The two
 * functions on whole texts run a TextStream over them, so they agree with filing done in blocks.
 */
#include "filer/text_rules.h"

#include "common/text.h"
#include "filer/text_stream.h"
#include "formats/index_line.h"

namespace quelvan::filer {

namespace {

bool is_control(char c) {
    // Where char is signed, a byte such as 0x82 is -126 and would pass for a control character;
    // unsigned, it is 130 and is accepted.
    unsigned char byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

bool has_control(std::string_view text) {
    for (char c : text) {
        if (is_control(c))
            return true;
    }
    return false;
}

}  // namespace

std::string call_sign_problem(std::string_view call) {
    if (call.empty())
        return "the call sign is empty";
    if (has_control(call))
        return "the call sign holds a control character";
    if (contains(call, ","))
        return "the call sign holds a comma; FROM finds a call sign by the comma "
               "written after it";
    if (contains(call, " "))
        return "the call sign holds a blank; it must be one word";
    if (call.size() > formats::kMaxCallLength)
        return "the call sign is " + std::to_string(call.size()) +
               " characters long; at most " + std::to_string(formats::kMaxCallLength) +
               " fit before the subject column";
    return "";
}

std::string subject_problem(std::string_view subject) {
    // Judged as filed_subject will file it, so blanks around it do not count towards the length.
    std::string_view filed = trim(subject);
    if (filed.empty())
        return "the subject is empty";
    if (has_control(filed))
        return "the subject holds a control character (a tab or a line end)";
    if (filed.size() > kMaxSubjectLength)
        return "the subject is " + std::to_string(filed.size()) +
               " characters long; at most " + std::to_string(kMaxSubjectLength) +
               " keep the index line within " + std::to_string(kMaxLineWidth) +
               " columns";
    return "";
}

std::string text_problem(std::string_view bytes) {
    TextStream stream;
    stream.feed_all(bytes);
    return stream.problem();
}

std::string filed_call(std::string_view call) {
    return upper(call);
}

std::string filed_subject(std::string_view subject) {
    return std::string(trim(subject));
}

std::string first_line_subject(std::string_view bytes) {
    TextStream stream;
    // The result is not checked here: a tab inside the line stays in it, and subject_problem would
    // refuse it.
    stream.feed_all(bytes);
    return stream.subject();
}

}  // namespace quelvan::filer
