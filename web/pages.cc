#include "web/pages.h"

#include "common/code_page.h"
#include "common/files.h"
#include "common/text.h"
#include "formats/index_line.h"
#include "web/catalog.h"
#include "web/html.h"

namespace quelvan::web {

namespace {

// Links, with every part from a file or a request encoded.
struct Links {
    std::string base;  // SCRIPT_NAME as given

    std::string home() const { return escape(base + "/"); }
    std::string list(const SiteDatabase& db, int start = 0) const {
        std::string url = base + "/" + url_part(db.name);
        if (start > 0)
            url += "?start=" + std::to_string(start);
        return escape(url);
    }
    std::string search_action(const SiteDatabase& db) const {
        return escape(base + "/" + url_part(db.name) + "/search");
    }
    std::string search(const SiteDatabase& db, std::string_view words,
                       std::string_view scope, int start) const {
        std::string url = base + "/" + url_part(db.name) +
                          "/search?q=" + url_part(words) + "&in=" + std::string(scope);
        if (start > 0)
            url += "&start=" + std::to_string(start);
        return escape(url);
    }
    std::string text(const SiteDatabase& db, int number) const {
        return escape(base + "/" + url_part(db.name) + "/" + std::to_string(number));
    }
};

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

const SiteDatabase* find_database(const Site& site, const std::string& name) {
    for (const auto& db : site.databases)
        if (db.name == name)
            return &db;
    return nullptr;
}

class PageWriter {
  public:
    PageWriter(PageContext& context) : context_(context), links_{context.script_name} {}

    // Bytes in the site's code page, as escaped UTF-8.
    std::string site_text(std::string_view bytes) {
        return escape(context_.code_page.to_utf8(bytes));
    }

    std::string start(const std::string& title_utf8) {
        std::string out = page_start(title_utf8);
        out += "<header><p><a href=\"" + links_.home() + "\">" + site_text(site_title()) +
               "</a></p></header>\n<main>\n";
        return out;
    }

    std::string finish(std::string out) {
        out += "</main>\n";
        out += page_end();
        return out;
    }

    std::string site_title() const {
        return context_.site.site_name.empty() ? context_.site.bbs_name
                                               : context_.site.site_name;
    }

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

    // The entries as a table: number, sender, subject linked to the text.
    std::string entry_table(const SiteDatabase& db, const ResultPage& page,
                            const std::string& caption) {
        std::string out = "<table>\n<caption>" + caption +
                          "</caption>\n<thead><tr><th scope=\"col\">No.</th>"
                          "<th scope=\"col\">From</th><th scope=\"col\">Subject</th>"
                          "</tr></thead>\n<tbody>\n";
        for (const Entry& e : page.entries) {
            std::string subject = site_text(formats::shown_subject(e.line));
            if (subject.empty())
                subject = "(text " + std::to_string(e.number) + ")";
            out += "<tr><td class=\"n\">" + std::to_string(e.number) + "</td><td>" +
                   site_text(formats::shown_call(e.line)) +
                   "</td><td class=\"s\"><a href=\"" + links_.text(db, e.number) + "\">" +
                   subject + "</a></td></tr>\n";
        }
        out += "</tbody>\n</table>\n";
        return out;
    }

    // Newer and older pages; `link(start)` gives the href of a page.
    template <typename Link>
    std::string pager(int start, bool more, Link link) {
        if (start == 0 && !more)
            return "";
        std::string out = "<nav aria-label=\"Pages\"><ul>";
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

    std::string range_caption(int start, const ResultPage& page, const char* what) {
        int last = start + static_cast<int>(page.entries.size());
        return std::string(what) + " " + std::to_string(start + 1) + " to " +
               std::to_string(last) + ", newest first";
    }

    Response index_page() {
        std::string out =
            start("Databases - " + context_.code_page.to_utf8(site_title()));
        out += "<h1>Databases</h1>\n";
        if (context_.site.databases.empty()) {
            out += "<p>This site offers no database.</p>\n";
        } else {
            out += "<dl>\n";
            for (const auto& db : context_.site.databases) {
                out += "<dt><a href=\"" + links_.list(db) + "\">" + site_text(db.name) +
                       "</a></dt>\n<dd>" + site_text(db.description) + "</dd>\n";
            }
            out += "</dl>\n";
        }
        return Response{200, finish(out), {}, ""};
    }

    Response list(const SiteDatabase& db, int start_at) {
        Catalog catalog(context_.files, db);
        ResultPage page = list_page(catalog, start_at);
        std::string name = context_.code_page.to_utf8(db.name);
        std::string out = start(name + ": newest entries");
        out += "<h1>" + escape(name) + ": newest entries</h1>\n";
        if (!db.description.empty())
            out += "<p>" + site_text(db.description) + "</p>\n";
        out += search_form(db, "", Scope::Subject);
        if (page.entries.empty())
            out += "<p>No entries" + std::string(start_at > 0 ? " this far back" : "") +
                   ".</p>\n";
        else
            out += entry_table(db, page, range_caption(start_at, page, "Entries"));
        out += pager(start_at, page.more, [&](int s) { return links_.list(db, s); });
        return Response{200, finish(out), {}, ""};
    }

    Response search(const SiteDatabase& db, const PageRequest& request) {
        std::string name = context_.code_page.to_utf8(db.name);
        std::string words = join_words(request.words.value_or(""));
        std::string title = "Search " + name;
        if (!words.empty())
            title = words + " in the " + scope_words(request.scope) + " of " + name;
        std::string out = start(title);
        out += "<h1>Search " + escape(name) + "</h1>\n";
        out += search_form(db, words, request.scope);
        if (words.empty()) {
            if (request.words)
                out += "<p>Enter a word to search for.</p>\n";
            return Response{200, finish(out), {}, ""};
        }
        // The page's entries point into the catalog's index lines.
        Catalog catalog(context_.files, db);
        ResultPage page;
        if (auto site_words = context_.code_page.from_utf8_exact(words)) {
            if (request.scope == Scope::FullText)
                page = text_search(catalog, *site_words, request.start);
            else
                page = index_search(catalog, *site_words, request.scope == Scope::From,
                                    request.start);
        }
        out += "<h2>Results</h2>\n";
        std::string what =
            "&ldquo;" + escape(words) + "&rdquo; in the " + scope_words(request.scope);
        if (page.entries.empty()) {
            out += "<p>Nothing " + std::string(request.start > 0 ? "more " : "") +
                   "found for " + what + ".</p>\n";
        } else {
            out += entry_table(
                db, page,
                range_caption(request.start, page, "Matches") + ", for " + what);
        }
        out += pager(request.start, page.more, [&](int s) {
            return links_.search(db, words, scope_value(request.scope), s);
        });
        return Response{200, finish(out), {}, ""};
    }

    Response text(const SiteDatabase& db, int number) {
        if (number > db.ring_last || !has_data(context_.files, db, number))
            return error_page(404, "no text " + std::to_string(number) + " in " + db.name,
                              context_.script_name);
        Catalog catalog(context_.files, db);
        std::string body =
            context_.code_page.to_utf8(data_text(context_.files, db, number));
        auto entry = catalog.entry(number);
        Neighbours near = neighbours(catalog, number);

        std::string name = context_.code_page.to_utf8(db.name);
        std::string heading = name + " " + std::to_string(number);
        if (entry && !formats::shown_subject(entry->line).empty())
            heading +=
                ": " + context_.code_page.to_utf8(formats::shown_subject(entry->line));
        std::string out = start(heading);
        out += "<h1>" + escape(heading) + "</h1>\n";
        if (entry && !formats::shown_call(entry->line).empty())
            out += "<p>From " + site_text(formats::shown_call(entry->line)) + "</p>\n";
        std::string nav = "<ul>";
        if (near.newer)
            nav += "<li><a rel=\"prev\" href=\"" + links_.text(db, *near.newer) +
                   "\">Newer text (" + std::to_string(*near.newer) + ")</a></li>";
        if (near.older)
            nav += "<li><a rel=\"next\" href=\"" + links_.text(db, *near.older) +
                   "\">Older text (" + std::to_string(*near.older) + ")</a></li>";
        nav += "<li><a href=\"" + links_.list(db, entry ? near.page_start : 0) +
               "\">Back to the list</a></li></ul>";
        out += "<nav aria-label=\"Texts\">" + nav + "</nav>\n<pre>";
        FileSystem::for_each_line(body, [&](std::string_view line) {
            append_escaped(out, line);
            out += '\n';
        });
        out += "</pre>\n<nav aria-label=\"Texts, at the end\">" + nav + "</nav>\n";
        return Response{200, finish(out), {}, ""};
    }

  private:
    PageContext& context_;
    Links links_;
};

}  // namespace

Response make_page(const PageRequest& request, PageContext& context) {
    PageWriter writer(context);
    if (request.kind == PageKind::Index)
        return writer.index_page();
    const SiteDatabase* db = find_database(context.site, request.database);
    if (!db)
        return error_page(404, "database not offered", context.script_name);
    switch (request.kind) {
        case PageKind::List:
            return writer.list(*db, request.start);
        case PageKind::Search:
            return writer.search(*db, request);
        default:
            return writer.text(*db, request.number);
    }
}

Response error_page(int status, std::string log_line, const std::string& script_name) {
    std::string title = std::to_string(status) + " " + std::string(reason_phrase(status));
    std::string out = page_start(title);
    out += "<main>\n<h1>" + escape(title) + "</h1>\n<p>";
    switch (status) {
        case 400:
            out += "The address holds a request this view does not take.";
            break;
        case 404:
            out += "There is no such page here.";
            break;
        case 405:
            out += "This view only shows pages (GET and HEAD).";
            break;
        default:
            out += "The databases cannot be shown just now.";
            break;
    }
    out += "</p>\n<p><a href=\"" + escape(script_name + "/") +
           "\">The databases</a></p>\n</main>\n" + page_end();
    Response response{status, out, {}, std::move(log_line)};
    if (status == 405)
        response.headers.emplace_back("Allow", "GET, HEAD");
    return response;
}

}  // namespace quelvan::web
