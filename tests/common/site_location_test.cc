// The one rule that finds the site directory: --site, then QUELVAN_SITE,
// then the current directory when it holds QUELVAN.CFG, then the default
// when it is a directory, then the current directory after all.
#include "common/site_location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/memory_disk.h"

namespace quelvan {
namespace {

// The first row has all four sources present and expects the flag; later rows take sources away,
// so a wrong order would pick another directory.
TEST(SiteLocation, EachSourceInItsTurn) {
    using Text = std::optional<std::string>;
    struct Case {
        const char* what;
        // Optional, because unset and empty differ: an empty flag still wins and gives an empty
        // directory, while an empty variable is passed over.
        Text flag;
        Text variable;
        const char* config_here;  // the name of QUELVAN.CFG here, or null
        bool default_exists;
        const char* dir;
        SiteSource source;
    };
    const Case cases[] = {
        {"the flag first", Text("/srv/bbs"), Text("/other"), "QUELVAN.CFG", true,
         "/srv/bbs", SiteSource::Flag},
        {"an empty flag is still the flag", Text(""), Text("/other"), nullptr, true, "",
         SiteSource::Flag},
        {"then the variable", std::nullopt, Text("/other"), "QUELVAN.CFG", true, "/other",
         SiteSource::Environment},
        {"an empty variable counts as none", std::nullopt, Text(""), "QUELVAN.CFG", true,
         ".", SiteSource::CurrentDirectory},
        {"then here", std::nullopt, std::nullopt, "QUELVAN.CFG", true, ".",
         SiteSource::CurrentDirectory},
        {"here in any case", std::nullopt, std::nullopt, "quelvan.cfg", true, ".",
         SiteSource::CurrentDirectory},
        {"then the default", std::nullopt, std::nullopt, nullptr, true,
         kDefaultSiteDirectory, SiteSource::Default},
        {"here after all", std::nullopt, std::nullopt, nullptr, false, ".",
         SiteSource::CurrentDirectory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::MemoryDisk disk;
        if (c.config_here)
            disk.files[c.config_here] = "N0BBS\r\n";
        // On the disk in every row: a match on the beginning of the name would take this for the
        // configuration and answer "." where the default is expected.
        disk.files["QUELVAN.CFG.BAK"] = "not the file\r\n";
        // Without this directory the search falls back to ".", with the same source as when the
        // configuration is found there.
        if (c.default_exists)
            disk.dirs.insert(kDefaultSiteDirectory);
        SiteLocation site = locate_site(disk, c.flag, c.variable, "QUELVAN.CFG");
        EXPECT_EQ(site.dir, c.dir);
        EXPECT_EQ(site.source, c.source);
    }
}

// The name is in dirs and not in files, so the search must go on to the default; a test of the
// name alone would stop at the current directory.
TEST(SiteLocation, ADirectoryOfTheNameIsNoConfigurationFile) {
    fakes::MemoryDisk disk;
    disk.dirs.insert("QUELVAN.CFG");
    disk.dirs.insert(kDefaultSiteDirectory);
    EXPECT_EQ(locate_site(disk, std::nullopt, std::nullopt, "QUELVAN.CFG").source,
              SiteSource::Default);
}

// The first two are spelled as a user types them, the option and the variable; the others are
// phrases.
TEST(SiteLocation, TheSourceInWords) {
    EXPECT_EQ(site_source_words(SiteSource::Flag), "--site");
    EXPECT_EQ(site_source_words(SiteSource::Environment), "QUELVAN_SITE");
    EXPECT_EQ(site_source_words(SiteSource::CurrentDirectory), "the current directory");
    EXPECT_EQ(site_source_words(SiteSource::Default), "the default");
}

}  // namespace
}  // namespace quelvan
