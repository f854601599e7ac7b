// The name a safe rewrite gives its temporary file, and recognising one
// that a stopped run left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/temporary_names.h"

namespace quelvan {
namespace {

TEST(TemporaryNames, TheTemplateIsWhatMkstempFillsIn) {
    std::string name = temporary_template("N0CALL.NXT");
    EXPECT_EQ(name, ".N0CALL.NXT.quelvan-tmp.XXXXXX");
    // What mkstemp makes of it is recognised as a temporary file again.
    std::string filled = name.substr(0, name.size() - 6) + "a1B2c3";
    EXPECT_EQ(replaced_by_temporary(filled),
              std::optional<std::string_view>("N0CALL.NXT"));
}

TEST(TemporaryNames, OnlyTheFormOfATemporaryFileIsRecognised) {
    struct Case {
        const char* entry;
        std::optional<std::string_view> replaced;
    } cases[] = {
        {".N0CALL.BAT.quelvan-tmp.Ab12Cd", "N0CALL.BAT"},
        {".X.quelvan-tmp.123456", "X"},
        // A directory search gives the name in upper case.
        {".N0CALL.NXT.QUELVAN-TMP.AB12CD", "N0CALL.NXT"},
        {"..quelvan-tmp.123456", std::nullopt},            // names no file
        {"N0CALL.BAT.quelvan-tmp.Ab12Cd", std::nullopt},   // no leading dot
        {".N0CALL.BAT.quelvan-tmp.Ab12C", std::nullopt},   // five random characters
        {".N0CALL.BAT.quelvan-tmp.Ab12C-", std::nullopt},  // not a letter or digit
        {".N0CALL.BAT.quelvan-tmpXAb12Cd",
         std::nullopt},  // no dot before the random part
        {".N0CALL.BAT.quelvan_tmp.Ab12Cd", std::nullopt},  // another mark
        {"N0CALL.BAT", std::nullopt},
        {"", std::nullopt},
        // Names a sysop writes by hand, which once had the form.
        {".QUELVAN.CFG.backup", std::nullopt},
        {".KESOTECH.REP.orig01", std::nullopt},
        {".N0CALL.BAT.Ab12Cd", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(replaced_by_temporary(c.entry), c.replaced);
    }
}

}  // namespace
}  // namespace quelvan
