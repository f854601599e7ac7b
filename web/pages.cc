/*
 * Builds the pages, feeds and error answers as a Response held whole in memory. make_page() finds
 * the database and calls the PageWriter method for the kind of page; that method reads entries
 * through a Catalog, puts its markup between start() and finish() and takes addresses from Links.
 * Text comes in three states: bytes in the site's code page, plain UTF-8 and escaped markup. Each
 * string has to be converted and escaped exactly once on its way out. Refusals go through
 * refusal(), or through error_page() when there is no PageContext.
 */
#include "web/pages.h"

#include <algorithm>

#include "common/code_page.h"
#include "common/execution_error.h"
#include "common/files.h"
#include "common/input.h"
#include "common/text.h"
#include "common/version.h"
#include "formats/index_line.h"
#include "web/catalog.h"
#include "web/html.h"
#include "web/http_time.h"
#include "web/search_words.h"

namespace quelvan::web {

namespace {

// The search a text was reached from, to lead back to.
struct SearchPlace {
    std::string words;  // as typed, blanks joined (UTF-8)
    Scope scope = Scope::Subject;
    // Counts from 0: the place of the results page's first entry among all matches.
    int start = 0;
};

// The value of the "in" parameter. Links and the form's options both take it from here, so the two
// agree.
const char* scope_value(Scope scope) {
    switch (scope) {
        case Scope::From:
            return "from";
        case Scope::FullText:
            return "text";
        default:
            return "subject";
    }
}

// The same scopes in words for the reader; they hold no character that needs escaping, so callers
// write them into markup directly.
const char* scope_words(Scope scope) {
    switch (scope) {
        case Scope::From:
            return "senders";
        case Scope::FullText:
            return "full texts";
        default:
            return "subjects";
    }
}

// Links, with every part from a file or a request encoded. Each returns
// the address as an attribute value (escaped); `address` parts are plain.
struct Links {
    // Put in front without url_part(), so its slashes stay; escape() covers it together with the
    // rest of the address.
    std::string base;  // SCRIPT_NAME as given

    std::string home() const { return escape(base + "/"); }
    // The methods ending in _address give plain addresses, for callers that put an origin in front
    // before escaping, as feed() does. Escaping an address twice would escape the character
    // references of the first pass and break the link.
    std::string list_address(const SiteDatabase& db, int start = 0) const {
        std::string url = base + "/" + url_part(db.name);
        // Start 0 is left out, so the first page has one address only.
        if (start > 0)
            url += "?start=" + std::to_string(start);
        return url;
    }
    std::string list(const SiteDatabase& db, int start = 0) const {
        return escape(list_address(db, start));
    }
    std::string search_action(const SiteDatabase& db) const {
        return escape(base + "/" + url_part(db.name) + "/search");
    }
    std::string search(const SiteDatabase& db, const SearchPlace& place) const {
        // url_part() keeps a & or = inside the words from splitting the query: the words "a&b"
        // become q=a%26b.
        std::string url = base + "/" + url_part(db.name) +
                          "/search?q=" + url_part(place.words) +
                          "&in=" + scope_value(place.scope);
        if (place.start > 0)
            url += "&start=" + std::to_string(place.start);
        return escape(url);
    }
    std::string text_address(const SiteDatabase& db, int number,
                             const std::optional<SearchPlace>& from = {}) const {
        std::string url = base + "/" + url_part(db.name) + "/" + std::to_string(number);
        // The search travels along so that the text's page can lead back to it: "radio" found in
        // subjects, on the page from 20 on, adds ?q=radio&in=subject&at=20.
        if (from) {
            url += "?q=" + url_part(from->words) + "&in=" + scope_value(from->scope);
            if (from->start > 0)
                url += "&at=" + std::to_string(from->start);
        }
        return url;
    }
    std::string text(const SiteDatabase& db, int number,
                     const std::optional<SearchPlace>& from = {}) const {
        return escape(text_address(db, number, from));
    }
    std::string feed_address(const SiteDatabase& db) const {
        return base + "/" + url_part(db.name) + "/feed";
    }
    std::string feed(const SiteDatabase& db) const { return escape(feed_address(db)); }
};

Response ok(std::string body) {
    Response response;
    response.body = std::move(body);
    return response;
}

// Names are compared byte for byte, and null means that the site does not offer the database. The
// pointer leads into site.databases, so it holds only while that list stays unchanged.
const SiteDatabase* find_database(const Site& site, const std::string& name) {
    for (const auto& db : site.databases)
        if (db.name == name)
            return &db;
    return nullptr;
}

// "1-20 of 161", "21-24", for the entries from `start` on.
std::string range_words(int start, const ResultPage& page) {
    // Meant for a page with entries: an empty one at start 20 would read "21-20", so callers test
    // for that first. The total is added only when the page has one.
    std::string out = std::to_string(start + 1) + "-" +
                      std::to_string(start + static_cast<int>(page.entries.size()));
    if (page.total)
        out += " of " + std::to_string(*page.total);
    return out;
}

// One step of the "where you are" line: a link, or the current page.
struct Step {
    std::string label;  // plain text (UTF-8), escaped when written
    std::string href;   // attribute value, "" for the page itself
};

// Holds a reference to the PageContext, which must outlive the writer, and a copy of the script
// name inside links_. Its helpers return pieces of markup; the page methods join them into a
// finished Response.
class PageWriter {
  public:
    explicit PageWriter(PageContext& context)
        : context_(context), links_{context.script_name} {}

    // Bytes in the site's code page, as escaped UTF-8.
    std::string site_text(std::string_view bytes) {
        // Conversion comes before escaping, since escape() expects UTF-8 and replaces bytes that
        // do not form it.
        return escape(context_.code_page.to_utf8(bytes));
    }

    // The result is still in the site's code page, so callers convert it with site_text() or
    // to_utf8().
    std::string site_title() const {
        return context_.site.site_name.empty() ? context_.site.bbs_name
                                               : context_.site.site_name;
    }

    // The page up to <main>: the site's header and where the page stands
    // in it, the first step being the databases.
    std::string start(const std::string& title_utf8, std::vector<Step> steps,
                      const std::string& head_links = "") {
        // The title is handed over plain because page_start() escapes it; the links for the head
        // go in as they are.
        std::string out = page_start(
            title_utf8 + " - " + context_.code_page.to_utf8(site_title()), head_links);
        out += "<header><p><a href=\"" + links_.home() + "\">" + site_text(site_title()) +
               "</a></p>\n<nav aria-label=\"Where you are\"><ol>";
        // Emptiness is tested before the insertion: on the index page "Databases" is the current
        // place and gets no link, elsewhere it links home.
        steps.insert(steps.begin(),
                     Step{"Databases", steps.empty() ? "" : links_.home()});
        for (const Step& step : steps) {
            if (step.href.empty())
                out += "<li aria-current=\"page\">" + escape(step.label) + "</li>";
            else
                out += "<li><a href=\"" + step.href + "\">" + escape(step.label) +
                       "</a></li>";
        }
        out += "</ol></nav></header>\n<main>\n";
        return out;
    }

    std::string finish(std::string out) {
        out += "</main>\n";
        out += page_end();
        return out;
    }

    std::string feed_link(const SiteDatabase& db) {
        return "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" +
               site_text(db.name) + ": newest entries\" href=\"" + links_.feed(db) +
               "\">\n";
    }

    // The form uses GET, so a page of results has an address of its own. Words and scope are
    // filled in from the arguments, so a reader can change the last search instead of typing it
    // anew.
    std::string search_form(const SiteDatabase& db, std::string_view words_utf8,
                            Scope scope) {
        std::string out =
            "<form action=\"" + links_.search_action(db) +
            "\" method=\"get\" role=\"search\">\n<label for=\"q\">Search " +
            site_text(db.name) +
            "</label>\n<input type=\"search\" id=\"q\" name=\"q\" maxlength=\"" +
            std::to_string(kMaxWordsLength) + "\" value=\"" + escape(words_utf8) +
            "\">\n<label for=\"in\">in</label>\n<select id=\"in\" name=\"in\">";
        for (Scope s : {Scope::Subject, Scope::From, Scope::FullText}) {
            out += "<option value=\"";
            out += scope_value(s);
            out += s == scope ? "\" selected>" : "\">";
            out += scope_words(s);
            out += "</option>";
        }
        out += "</select>\n<button type=\"submit\">Search</button>\n</form>\n";
        return out;
    }

    // The entries as a table: number, sender, subject linked to the text
    // (and through it back to `from`, the search that found it).
    std::string entry_table(const SiteDatabase& db, const ResultPage& page,
                            const std::string& caption,
                            const std::optional<SearchPlace>& from = {}) {
        // The caption is inserted as markup, so the caller must escape its parts; search() passes
        // one whose words are escaped already.
        std::string out = "<table>\n<caption>" + caption +
                          "</caption>\n<colgroup><col class=\"n\"><col class=\"f\"><col>"
                          "</colgroup>\n<thead><tr><th scope=\"col\">No.</th>"
                          "<th scope=\"col\">From</th><th scope=\"col\">Subject</th>"
                          "</tr></thead>\n<tbody>\n";
        for (const Entry& e : page.entries) {
            // The link to the text needs something to show: entry 12 without a subject appears as
            // "(text 12)".
            std::string subject = site_text(formats::shown_subject(e.line));
            if (subject.empty())
                subject = "(text " + std::to_string(e.number) + ")";
            out += "<tr><td class=\"n\">" + std::to_string(e.number) + "</td><td>" +
                   site_text(formats::shown_call(e.line)) +
                   "</td><td class=\"s\"><a href=\"" + links_.text(db, e.number, from) +
                   "\">" + subject + "</a></td></tr>\n";
        }
        out += "</tbody>\n</table>\n";
        return out;
    }

    // Newer and older pages; `link(start)` gives the href of a page.
    template <typename Link>
    std::string pager(int start, bool more, Link link) {
        // Everything is on this one page, so there is nothing to link to.
        if (start == 0 && !more)
            return "";
        std::string out = "<nav aria-label=\"Pages\"><ul>";
        // Held at 0 or above: with pages of 20, start 30 leads back to 10, and start 10 leads to 0
        // rather than -10.
        if (start > 0)
            out += "<li><a rel=\"prev\" href=\"" +
                   link(start > kPageSize ? start - kPageSize : 0) +
                   "\">Newer entries</a></li>";
        if (more)
            out += "<li><a rel=\"next\" href=\"" + link(start + kPageSize) +
                   "\">Older entries</a></li>";
        out += "</ul></nav>\n";
        return out;
    }

    // Counts from 1 for the reader: start 20 with 4 entries and "Entries" gives "Entries 21 to 24,
    // newest first". Like range_words(), it is for pages that have entries.
    std::string range_caption(int start, const ResultPage& page, const char* what) {
        int last = start + static_cast<int>(page.entries.size());
        return std::string(what) + " " + std::to_string(start + 1) + " to " +
               std::to_string(last) + ", newest first";
    }

    Response index_page() {
        std::string feeds;
        // The head names the feed of each database, so a feed reader given the start page can
        // offer them all.
        for (const auto& db : context_.site.databases)
            feeds += feed_link(db);
        std::string out = start("Databases", {}, feeds);
        out += "<h1>Databases</h1>\n";
        if (context_.site.databases.empty()) {
            out += "<p>This site offers no database.</p>\n";
        } else {
            out += "<dl>\n";
            for (const auto& db : context_.site.databases) {
                out += "<dt><a href=\"" + links_.list(db) + "\">" + site_text(db.name) +
                       "</a></dt>\n<dd>" + site_text(db.description) +
                       "</dd>\n<dd><a type=\"application/atom+xml\" href=\"" +
                       links_.feed(db) + "\">Feed of the newest entries</a></dd>\n";
            }
            out += "</dl>\n";
        }
        return ok(finish(out));
    }

    // A start beyond the oldest entry is not an error: the page says that there are no entries
    // this far back and links to the newest ones.
    Response list(const SiteDatabase& db, int start_at) {
        Catalog catalog(context_.files, db);
        ResultPage page = list_page(catalog, start_at);
        std::string name = context_.code_page.to_utf8(db.name);
        std::string heading = name + ": ";
        if (page.entries.empty())
            heading += start_at > 0 ? "no entries this far back" : "no entries";
        else
            heading += "entries " + range_words(start_at, page);
        // The heading is plain UTF-8 and serves twice: page_start() escapes it for the title, and
        // the line below escapes it for the page.
        std::string out = start(heading, {Step{name, ""}}, feed_link(db));
        out += "<h1>" + escape(heading) + "</h1>\n";
        if (!db.description.empty())
            out += "<p>" + site_text(db.description) + "</p>\n";
        out += "<p><a type=\"application/atom+xml\" href=\"" + links_.feed(db) +
               "\">Follow " + escape(name) + " in a feed reader</a></p>\n";
        out += search_form(db, "", Scope::Subject);
        if (page.entries.empty()) {
            out += "<p>No entries" + std::string(start_at > 0 ? " this far back" : "") +
                   ".</p>\n";
            if (start_at > 0)
                out += "<p><a href=\"" + links_.list(db) + "\">The newest entries of " +
                       escape(name) + "</a></p>\n";
        } else {
            out += entry_table(db, page, range_caption(start_at, page, "Entries"));
        }
        // Called for an empty page too: far back, its link to newer entries still leads towards
        // those that exist.
        out += pager(start_at, page.more, [&](int s) { return links_.list(db, s); });
        return ok(finish(out));
    }

    // What the search looks for, in a sentence, the words as typed.
    std::string search_rule(Scope scope, const SearchWords& words,
                            const std::string& joined) {
        // A sender search takes the joined words as one value, so they are shown whole and not as
        // parts.
        if (scope == Scope::From)
            return "Entries whose sender is <q>" + escape(joined) +
                   "</q>: the call sign written right before the first comma of the "
                   "entry, as the FROM command finds it.";
        std::string parts;
        for (std::size_t i = 0; i < words.parts.size(); ++i) {
            const auto& part = words.parts[i];
            // Only the last part is joined with "and": three parts read "a, b and c", two read "a
            // and b".
            if (i > 0)
                parts += i + 1 == words.parts.size() ? " and " : ", ";
            parts += part.phrase ? "the phrase <q>" : "<q>";
            parts += escape(part.text) + "</q>";
        }
        std::string out = scope == Scope::FullText ? "Texts that hold "
                                                   : "Entries whose subject holds ";
        out +=
            words.parts.size() > 1 ? "every one of " + parts + ", in any order" : parts;
        out += ", in any letter case";
        if (words.has_phrase())
            out += "; a phrase only with its words together as typed";
        out += ". A word is found inside longer words too";
        // The hint at double quotes is left out for a reader who has just used them.
        if (!words.has_phrase())
            out += "; put words in double quotes to find them as one phrase";
        out += ".";
        return out;
    }

    // Serves both the bare form and the results. The head and form are written first; then one of
    // three searches fills the page of entries, and a page left empty is shown as no matches.
    Response search(const SiteDatabase& db, const PageRequest& request) {
        std::string name = context_.code_page.to_utf8(db.name);
        // The form, the links and the search all work from this one joined spelling, so following
        // a link repeats the same search.
        std::string joined = join_words(request.words.value_or(""));
        SearchWords words = read_search_words(joined);
        // Each kind of search tests what it will use: the sender search the joined words, the
        // others the parts read from them.
        bool none = request.scope == Scope::From ? joined.empty() : words.empty();
        std::string title = "Search " + name;
        if (!none)
            title = joined + " in the " + scope_words(request.scope) + " of " + name;
        std::string out = start(title, {Step{name, links_.list(db)}, Step{"Search", ""}});
        out += "<h1>Search " + escape(name) + "</h1>\n";
        out += search_form(db, joined, request.scope);
        if (none) {
            // Shown only when the request brought words that came to nothing; opening the bare
            // form is no mistake.
            if (request.words)
                out += "<p>Enter a word to search for.</p>\n";
            out +=
                "<p>A search finds the entries that hold every word you type, in any "
                "order and letter case; words in double quotes are found as one "
                "phrase. A search of the senders takes one call sign.</p>\n";
            return ok(finish(out));
        }
        out += "<p>" + search_rule(request.scope, words, joined) + "</p>\n";
        // The page's entries point into the catalog's index lines.
        Catalog catalog(context_.files, db);
        ResultPage page;
        if (request.scope == Scope::From) {
            // When the code page cannot hold the call sign, no search is made and the reader gets
            // the page without matches.
            if (auto call = context_.code_page.from_utf8_exact(joined))
                page = sender_search(catalog, *call, request.start);
        } else {
            // A part that the code page cannot hold is in no text: nothing
            // is found.
            std::vector<std::string> parts;
            for (const auto& part : words.parts)
                if (auto bytes = context_.code_page.from_utf8_exact(part.text))
                    parts.push_back(*bytes);
            // The counts differ when a part could not be converted. Searching with the rest would
            // find entries that lack that part: with one of three words lost, 2 is not 3, and no
            // search is made.
            if (parts.size() == words.parts.size())
                page = request.scope == Scope::FullText
                           ? text_search(catalog, parts, request.start)
                           : subject_search(catalog, parts, request.start);
        }
        // This is markup already, with the words escaped, so it goes into the page and the caption
        // without another escape().
        std::string what =
            "&ldquo;" + escape(joined) + "&rdquo; in the " + scope_words(request.scope);
        if (page.entries.empty()) {
            out += "<h2>No matches</h2>\n";
            out += "<p>Nothing " + std::string(request.start > 0 ? "more " : "") +
                   "found for " + what + ".</p>\n";
        } else {
            out += "<h2>Matches " + range_words(request.start, page) + "</h2>\n";
            // The links of the table carry this very page of results, so a reader comes back to it
            // and not to the first one.
            out += entry_table(
                db, page, range_caption(request.start, page, "Matches") + ", for " + what,
                SearchPlace{joined, request.scope, request.start});
        }
        out += pager(request.start, page.more, [&](int s) {
            return links_.search(db, SearchPlace{joined, request.scope, s});
        });
        out += "<p><a href=\"" + links_.list(db) + "\">Back to the newest entries of " +
               escape(name) + "</a></p>\n";
        Response response = ok(finish(out));
        // A file that cannot be read does not fail the search: the reader still gets the other
        // matches, and the log names the file.
        for (const auto& file : page.unreadable)
            response.notes.push_back("the search passed over " + file +
                                     ", which cannot be read");
        return response;
    }

    // The text's file decides whether there is a page; the index only adds sender, subject and
    // neighbours. A text without an index entry is therefore still shown, under its number alone.
    Response text(const SiteDatabase& db, const PageRequest& request) {
        const int number = request.number;
        // A number above ring_last is turned down without trying to open a file; it ends in the
        // same 404 as a text that is not there.
        std::unique_ptr<InputFile> in =
            number > db.ring_last ? nullptr
                                  : open_data_if_there(context_.files, db, number);
        if (!in)
            return not_found(
                db.name, "no text " + std::to_string(number) + " in " + db.name,
                site_text(db.name) + " has no text " + std::to_string(number) + ".");
        // Stays empty when the address brought no words; the page then has no search step, and its
        // links to other texts carry no search.
        std::optional<SearchPlace> from;
        if (request.words)
            from = SearchPlace{join_words(*request.words), request.scope, request.start};
        Catalog catalog(context_.files, db);
        auto entry = catalog.entry(number);
        Neighbours near = neighbours(catalog, number);

        std::string name = context_.code_page.to_utf8(db.name);
        std::string heading = name + " " + std::to_string(number);
        if (entry && !formats::shown_subject(entry->line).empty())
            heading +=
                ": " + context_.code_page.to_utf8(formats::shown_subject(entry->line));
        std::vector<Step> steps{Step{name, links_.list(db)}};
        if (from)
            steps.push_back(Step{"Search", links_.search(db, *from)});
        steps.push_back(Step{"Text " + std::to_string(number), ""});
        std::string out = start(heading, steps);
        out += "<h1>" + escape(heading) + "</h1>\n";
        if (entry && !formats::shown_call(entry->line).empty())
            out += "<p>From " + site_text(formats::shown_call(entry->line)) + "</p>\n";
        // Built once, because the same links stand above and below the text.
        std::string nav = "<ul>";
        if (near.newer)
            nav += "<li><a rel=\"prev\" href=\"" + links_.text(db, *near.newer, from) +
                   "\">Newer text (" + std::to_string(*near.newer) + ")</a></li>";
        if (near.older)
            nav += "<li><a rel=\"next\" href=\"" + links_.text(db, *near.older, from) +
                   "\">Older text (" + std::to_string(*near.older) + ")</a></li>";
        if (from)
            nav += "<li><a href=\"" + links_.search(db, *from) +
                   "\">Back to the search</a></li>";
        // Leads to the list page that holds this text. Without an index entry there is no such
        // page, so the link goes to the newest entries.
        nav += "<li><a href=\"" + links_.list(db, entry ? near.page_start : 0) +
               "\">Back to the list</a></li></ul>";
        out += "<nav aria-label=\"Texts\">" + nav + "</nav>\n<pre>";
        append_text(out, *in);
        out += "</pre>\n<nav aria-label=\"Texts, at the end\">" + nav + "</nav>\n";
        return ok(finish(out));
    }

    // Defined below the class, since it needs summary_of(), which follows the class.
    Response feed(const SiteDatabase& db);

    // A 404 page that leads to what exists: the database when `database`
    // is offered, and the databases. `told` is markup.
    Response not_found(const std::string& database, std::string log_line,
                       const std::string& told) {
        return refusal(404, database, std::move(log_line), told);
    }

    // The caller escapes what goes into `told`, while the log line stays plain. When the database
    // is not offered, its step and its link are left out and only the link to the databases
    // remains.
    Response refusal(int status, const std::string& database, std::string log_line,
                     const std::string& told) {
        std::string title =
            std::to_string(status) + " " + std::string(reason_phrase(status));
        const SiteDatabase* db = find_database(context_.site, database);
        std::vector<Step> steps;
        if (db)
            steps.push_back(Step{context_.code_page.to_utf8(db->name), links_.list(*db)});
        steps.push_back(Step{status == 404 ? "Not found" : "Not taken", ""});
        std::string out = start(title, steps);
        out += "<h1>" + escape(title) + "</h1>\n<p>" + told + "</p>\n<ul>";
        if (db)
            out += "<li><a href=\"" + links_.list(*db) + "\">The newest entries of " +
                   site_text(db->name) + "</a></li>";
        out += "<li><a href=\"" + links_.home() + "\">The databases</a></li></ul>\n";
        Response response;
        response.status = status;
        response.body = finish(out);
        response.log_line = std::move(log_line);
        // HTTP requires a 405 answer to name the methods that are allowed.
        if (status == 405)
            response.headers.emplace_back("Allow", "GET, HEAD");
        // Keeps caches from holding on to a refusal that may no longer be true at the next
        // request.
        response.headers.emplace_back("Cache-Control", "no-store");
        return response;
    }

  private:
    // The whole text read from `in` as the page shows it: every byte up to
    // the first Ctrl-Z, however long its lines, converted to UTF-8 as it
    // comes, each line end (CR LF, LF or a lone CR, as a reply writes it)
    // a line feed, a last line without one given one, and escaped.
    void append_text(std::string& out, InputFile& in) {
        CrLfCopier copier;
        std::string piece;
        auto write = [&](std::string_view bytes) {
            // Every CR the copier writes is the first of a CR LF pair.
            piece.clear();
            for (char c : bytes)
                if (c != '\r')
                    piece += c;
            // Each converted piece must end on a whole character, because append_escaped()
            // replaces a broken UTF-8 sequence.
            append_escaped(out, context_.code_page.to_utf8_piece(piece));
        };
        for_each_block(in,
                       [&](std::string_view block) { return copier.feed(block, write); });
        // The order matters: finish() may still write bytes through the converter, and
        // to_utf8_end() closes the conversion after the last of them.
        copier.finish(write);
        append_escaped(out, context_.code_page.to_utf8_end());
    }

    PageContext& context_;
    Links links_;
};

// The feed's summary of a text: its first lines that hold anything, up to
// about kSummaryBytes, in the site's code page.
constexpr std::size_t kSummaryBytes = 300;
// Lines with nothing but blanks are not counted.
constexpr int kSummaryLines = 6;

// Takes lines until six are held or the summary reaches 300 bytes, the line feeds between them
// included. The result is not converted or escaped yet; feed() does that with site_text().
std::string summary_of(InputFile& in) {
    std::string summary;
    int lines = 0;
    bool full = false;
    LineSplitter splitter;
    auto take = [&](std::string_view line) {
        if (full || trim(line).empty())
            return;
        if (!summary.empty())
            summary += '\n';
        // The subtraction cannot go below zero: `full` was false, so at most 299 bytes and one
        // line feed are held here. With 280 bytes held, the line is cut to its first 20. Only its
        // right end is trimmed, so an indent stays.
        summary +=
            std::string(trim_right(line)).substr(0, kSummaryBytes - summary.size());
        full = ++lines == kSummaryLines || summary.size() >= kSummaryBytes;
    };
    // Gives false once the summary is full, so that a long text need not be read to its end.
    for_each_block(
        in, [&](std::string_view block) { return splitter.feed(block, take) && !full; });
    // Brings a last line that has no line end; when the summary is full, take() ignores it.
    splitter.finish(take);
    return summary;
}

// Makes the Atom feed from the first list page. The feed's head needs the latest change time of
// the entries, so these are gathered in a string of their own and put behind the head at the end.
Response PageWriter::feed(const SiteDatabase& db) {
    Catalog catalog(context_.files, db);
    ResultPage page = list_page(catalog, 0);
    const std::string origin = context_.origin;
    const std::string name = context_.code_page.to_utf8(db.name);
    std::string entries;
    std::vector<std::string> notes;
    std::int64_t updated = 0;
    for (const Entry& e : page.entries) {
        const std::string path = data_path(db, e.number);
        // The change time goes into the entry's id and date. Only a regular file is opened for a
        // summary; for anything else the summary stays empty.
        FileInfo info = context_.files.info(path);
        std::string summary;
        if (info.kind == FileKind::Regular) {
            try {
                summary = summary_of(*open_data(context_.files, db, e.number));
            } catch (const ExecutionError& failure) {
                // The entry stays in the feed, without its summary.
                notes.push_back("the feed has no summary of " + path + " (error " +
                                std::to_string(failure.number()) + " " +
                                std::string(error_message(failure.number())) +
                                "), which cannot be read");
            }
        }
        // With no entries this stays 0, and the feed is dated 1970-01-01T00:00:00Z.
        updated = std::max(updated, info.modified);
        std::string subject = site_text(formats::shown_subject(e.line));
        if (subject.empty())
            subject = "Text " + std::to_string(e.number);
        std::string call = site_text(formats::shown_call(e.line));
        // A feed is read away from the site, so the address gets the origin in front; the whole is
        // then escaped once.
        std::string link = escape(origin + links_.text_address(db, e.number));
        // The change time is part of the id, so a number used again for a later text counts as a
        // new entry in feed readers. Text 12 changed at second 1000 has an id that ends in
        // "/12#1000".
        entries += "<entry>\n<title>" + subject +
                   "</title>\n<link rel=\"alternate\" "
                   "type=\"text/html\" href=\"" +
                   link + "\"/>\n<id>" + link + "#" + std::to_string(info.modified) +
                   "</id>\n<updated>" + rfc3339_time(info.modified) + "</updated>\n";
        if (!call.empty())
            entries += "<author><name>" + call + "</name></author>\n";
        entries +=
            "<summary type=\"text\">" + site_text(summary) + "</summary>\n</entry>\n";
    }
    std::string self = escape(origin + links_.feed_address(db));
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n<title>" +
        escape(name) + " - " + site_text(site_title()) + "</title>\n";
    if (!db.description.empty())
        out += "<subtitle>" + site_text(db.description) + "</subtitle>\n";
    out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" + self +
           "\"/>\n<link rel=\"alternate\" type=\"text/html\" href=\"" +
           escape(origin + links_.list_address(db)) + "\"/>\n<id>" + self +
           "</id>\n<updated>" + rfc3339_time(updated) + "</updated>\n<author><name>" +
           site_text(site_title()) + "</name></author>\n<generator version=\"" +
           QUELVAN_VERSION "\">quelvan-web</generator>\n" + entries + "</feed>\n";
    // The body is XML, so the content type must be set here; ok() leaves it at the default.
    Response response = ok(out);
    response.content_type = "application/atom+xml; charset=utf-8";
    response.notes = std::move(notes);
    return response;
}

}  // namespace

// The index needs no database and is answered before the lookup. For the other kinds the name must
// be found first, so the page methods can take the database by reference.
Response make_page(const PageRequest& request, PageContext& context) {
    PageWriter writer(context);
    if (request.kind == PageKind::Index)
        return writer.index_page();
    const SiteDatabase* db = find_database(context.site, request.database);
    // The name asked for is shown to the reader, escaped, but is not copied into the log line.
    if (!db)
        return writer.not_found(
            "", "database not offered",
            "There is no database " + escape(request.database) + " here.");
    // Text is the default branch, so a new kind of page would be shown as a text until it gets a
    // case of its own.
    switch (request.kind) {
        case PageKind::List:
            return writer.list(*db, request.start);
        case PageKind::Search:
            return writer.search(*db, request);
        case PageKind::Feed:
            return writer.feed(*db);
        default:
            return writer.text(*db, request);
    }
}

Response refusal_page(const Refusal& refusal, const std::string& database,
                      PageContext* context, const std::string& script_name) {
    // refusal() takes markup, so `told` is escaped here; error_page() takes it plain and escapes
    // it itself. Escaping in both places would show the reader character references.
    if (context)
        return PageWriter(*context).refusal(refusal.status, database, refusal.reason,
                                            escape(refusal.told));
    return error_page(refusal.status, refusal.reason, script_name, refusal.told);
}

// Works without a PageContext, so main() can use it before the site is entered. It therefore has
// no site name to show, and its one link goes to the databases. The log line never gets into the
// body.
Response error_page(int status, std::string log_line, const std::string& script_name,
                    const std::string& told) {
    std::string title = std::to_string(status) + " " + std::string(reason_phrase(status));
    std::string out = page_start(title);
    out += "<header><p><a href=\"" + escape(script_name + "/") +
           "\">The databases</a></p></header>\n<main>\n<h1>" + escape(title) +
           "</h1>\n<p>";
    // Every refusal says what was wrong; a failure has the one sentence.
    out += escape(told.empty() ? "The databases cannot be shown just now." : told);
    out += "</p>\n</main>\n" + page_end();
    Response response;
    response.status = status;
    response.body = std::move(out);
    response.log_line = std::move(log_line);
    if (status == 405)
        response.headers.emplace_back("Allow", "GET, HEAD");
    response.headers.emplace_back("Cache-Control", "no-store");
    return response;
}

}  // namespace quelvan::web
