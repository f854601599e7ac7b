// bbshost's --charset: the names it takes and the converter each gives
// (the conversions themselves are tested with common/code_page).
#include <gtest/gtest.h>

#include "host/connection.h"
#include "host/host_error.h"

namespace quelvan::test {
namespace {

TEST(Charset, DefaultPassesTheBytesAsStored) {
    CodePage none = host::user_code_page(host::kDefaultCodePage);
    // The first two bytes happen to form valid UTF-8 and the next two do not; all must pass
    // unchanged, so nothing is decoded or checked.
    std::string bytes = "\xc4\xb3\x90\xff\r\n";
    EXPECT_EQ(none.to_utf8(bytes), bytes);
    EXPECT_EQ(none.from_utf8("\xc3\x89"), "\xc3\x89");
    // \xda could begin a two-byte UTF-8 character, yet it is not held back, which is why
    // to_utf8_end has nothing left to give.
    EXPECT_EQ(none.to_utf8_piece("\xda\xff"), "\xda\xff");
    EXPECT_EQ(none.to_utf8_end(), "");
}

TEST(Charset, TheShortNamesInAnyCaseWithAQuestionMarkForWhatIsLacking) {
    for (const char* name : {"CP437", "cp437"}) {
        CodePage page = host::user_code_page(name);
        EXPECT_EQ(page.to_utf8("\xda\xc4"), "\xe2\x94\x8c\xe2\x94\x80") << name;
        // The euro sign is not in CP437; its three bytes become one question mark.
        EXPECT_EQ(page.from_utf8("A\xe2\x82\xac"), "A?") << name;
    }
    CodePage latin1 = host::user_code_page("Latin1");
    EXPECT_EQ(latin1.to_utf8("\xc9t\xe9"), "\xc3\x89t\xc3\xa9");
}

// Near misses such as "437" and "LATIN-1" are no aliases, and the refusal repeats the name as
// given.
TEST(Charset, OtherNamesAreRefused) {
    for (const char* name : {"UTF-8", "CP850", "437", "LATIN-1"}) {
        try {
            host::user_code_page(name);
            ADD_FAILURE() << name << " was taken";
        } catch (const host::HostError& refused) {
            EXPECT_EQ(
                std::string(refused.what()),
                std::string("--charset takes CP437 or LATIN1, not \"") + name + "\"");
        }
    }
}

}  // namespace
}  // namespace quelvan::test
