// Searches by words: how the search box's text is read, and a table of
// word and phrase searches on the demo site (in memory), every result page
// of each; the full-text rows that the block search must give exactly as
// the whole-text search before it did.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_files.h"
#include "page_text.h"
#include "support/site_builder.h"
#include "web/cgi.h"
#include "web/search_words.h"

namespace quelvan::web {
namespace {

TEST(WebSearchWords, WordsAndPhrasesAsTyped) {
    using Part = SearchWords::Part;
    const struct {
        const char* typed;
        std::vector<std::pair<std::string, bool>> parts;  // text, phrase
    } cases[] = {
        {"dipole 40", {{"dipole", false}, {"40", false}}},
        {"  dipole   40 ", {{"dipole", false}, {"40", false}}},
        {"\"dipole for 40\"", {{"dipole for 40", true}}},
        {"\"dipole   for 40\"", {{"dipole for 40", true}}},
        {"coax \"rg 213\" loss", {{"coax", false}, {"rg 213", true}, {"loss", false}}},
        {"coax\"rg 213\"loss", {{"coax", false}, {"rg 213", true}, {"loss", false}}},
        {"\"dipole\"", {{"dipole", false}}},     // one word in quotes is a word
        {"\"dipole 40", {{"dipole 40", true}}},  // an open quote runs to the end
        {"\"\" x \"  \"", {{"x", false}}},
        {"a a \"b c\" \"b c\"", {{"a", false}, {"b c", true}}},
        {"", {}},
        {"\"", {}},
    };
    for (const auto& c : cases) {
        SearchWords words = read_search_words(c.typed);
        std::vector<std::pair<std::string, bool>> got;
        for (const Part& part : words.parts)
            got.emplace_back(part.text, part.phrase);
        EXPECT_EQ(got, c.parts) << c.typed;
        bool phrase = false;
        for (const auto& part : c.parts)
            phrase = phrase || part.second;
        EXPECT_EQ(words.has_phrase(), phrase) << c.typed;
    }
}

class DemoSiteInMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& [path, bytes] :
             test::snapshot_of(std::string(QUELVAN_SOURCE_DIR) + "/examples/demo-site"))
            if (path.back() != '/')
                files_.files[path] = bytes;
    }

    // Every result page of a search of TECH, the numbers in order.
    std::vector<int> all_results(const std::string& query) {
        std::vector<int> all;
        for (int start = 0; start < 1000; start += 20) {
            Response r =
                respond(CgiInput{"GET", query + "&start=" + std::to_string(start),
                                 "/TECH/search", "/bbs"},
                        files_, WebSettings{});
            EXPECT_EQ(r.status, 200) << query;
            std::vector<int> part = numbers(r.body);
            all.insert(all.end(), part.begin(), part.end());
            if (!has(r.body, "Older entries"))
                break;
        }
        return all;
    }

    fakes::MemoryFiles files_;
};

TEST_F(DemoSiteInMemory, WordAndPhraseSearches) {
    const std::vector<int> dipoles_for_40 = {129, 123, 121, 83};
    const std::vector<int> receive_current = {
        161, 158, 151, 148, 143, 142, 139, 137, 133, 132, 113, 109, 106, 103, 99,
        88,  80,  72,  71,  65,  62,  56,  48,  44,  40,  33,  30,  19,  17,  12};
    const struct {
        const char* query;
        std::vector<int> found;
    } cases[] = {
        // Words in any order and letter case; "40" is found inside 3.640.
        {"q=dipole+40&in=subject", {129, 123, 121, 116, 83}},
        {"q=40+DIPOLE&in=subject", {129, 123, 121, 116, 83}},
        {"q=dipole+for+40&in=subject", {129, 123, 121, 116, 83}},
        // A phrase as WHAT finds it.
        {"q=%22dipole+for+40%22&in=subject", dipoles_for_40},
        {"q=%22Dipole+For+40%22", dipoles_for_40},
        {"q=DIPOLE+%22for+40%22&in=subject", dipoles_for_40},
        {"q=%2240+dipole%22&in=subject", {}},
        {"q=12+Ah+transmit&in=subject",
         {161, 158, 151, 143, 137, 109, 99, 65, 56, 44, 19, 17}},
        {"q=%2212+Ah%22&in=subject", {161, 99, 65, 44, 19, 17}},
        {"q=%22coax+loss%22+westflex&in=subject", {156, 155, 140, 136, 117, 101, 73, 13}},
        // Full texts: words anywhere, a phrase only as typed.
        {"q=current+receive&in=text", receive_current},
        {"q=%22receive+current%22&in=text", receive_current},
        {"q=%22current+receive%22&in=text", {}},
        {"q=westflex+103&in=text", {156, 155, 140, 136, 117, 101, 73, 13}},
        // As before the block search: one word, and the same set as a phrase.
        {"q=legs&in=text", {160, 149, 130, 129, 125, 123, 121, 116, 110, 108, 100, 98,
                            84,  83,  81,  75,  68,  60,  39,  29,  23,  3,   2,   0}},
        {"q=%22coax+loss%22&in=text",
         {156, 155, 141, 140, 138, 136, 134, 131, 120, 118, 117, 104, 101,
          95,  94,  89,  73,  66,  63,  57,  53,  37,  15,  13,  7,   4}},
        // Senders: FROM's rule, the words as one call sign.
        {"q=g0fed&in=from", {135, 134, 133, 132, 105, 104, 103, 102, 101, 100, 99,
                             69,  68,  67,  66,  30,  29,  28,  27,  26,  25}},
        {"q=g0fed+x&in=from", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(all_results(c.query), c.found) << c.query;
}

TEST_F(DemoSiteInMemory, ThePageSaysWhichSearchItIs) {
    const struct {
        const char* query;
        const char* rule;
    } cases[] = {
        {"q=dipole+40",
         "<p>Entries whose subject holds every one of <q>dipole</q> and <q>40</q>, in "
         "any "
         "order, in any letter case. A word is found inside longer words too; put words "
         "in "
         "double quotes to find them as one phrase.</p>"},
        {"q=%22dipole+for+40%22",
         "<p>Entries whose subject holds the phrase <q>dipole for 40</q>, in any letter "
         "case; a phrase only with its words together as typed. A word is found inside "
         "longer words too.</p>"},
        {"q=coax+%22rg+213%22+loss&in=text",
         "<p>Texts that hold every one of <q>coax</q>, the phrase <q>rg 213</q> and "
         "<q>loss</q>, in any order, in any letter case; a phrase only with its words "
         "together as typed."},
        {"q=g0fed&in=from",
         "<p>Entries whose sender is <q>g0fed</q>: the call sign written right before "
         "the "
         "first comma of the entry, as the FROM command finds it.</p>"},
    };
    for (const auto& c : cases) {
        Response r = respond(CgiInput{"GET", c.query, "/TECH/search", "/bbs"}, files_,
                             WebSettings{});
        EXPECT_TRUE(has(r.body, c.rule)) << c.query << "\n" << r.body;
    }
}

}  // namespace
}  // namespace quelvan::web
