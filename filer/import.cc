/*
 * Turns a folder into a list of checked sources, drops those that repeat a filed text or one
 * another, and makes a source into a text that writes itself when it is filed. No contents are
 * held between these steps: a source carries its path and fingerprint, and its file is opened
 * afresh whenever it is compared or written. The plan is made first, then narrowed in place, and
 * what is left in it can be filed. The fingerprint taken at the first reading ties the steps
 * together, since both later ones test against it.
 */
#include "filer/import.h"

#include <algorithm>

#include "common/files.h"
#include "common/text.h"
#include "filer/import_folder.h"
#include "filer/text_copy.h"
#include "filer/text_rules.h"
#include "formats/index_line.h"

namespace quelvan::filer {

ImportPlan plan_import(Disk& disk, const std::string& dir, const ImportRules& rules) {
    const std::string* subject = rules.subject;
    ImportPlan plan;
    FolderScan scan = scan_folder(disk, dir);
    plan.folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    if (!scan.found) {
        plan.problems.push_back(scan.problem);
        return plan;
    }
    plan.notes = scan.skipped;
    // The files that cannot be read are named first, then the texts that
    // cannot be filed.
    std::vector<std::string> unfit;
    for (const auto& file : scan.files) {
        RegularFileInput in(disk);
        TextStream text;
        // With no output given, this pass only checks: it yields the subject, the problem and the
        // fingerprint, and writes nothing.
        if (in.open(file.path))
            text = copy_text(in, nullptr);
        std::string where = plan.folder + file.name + ": ";
        auto skip = [&](const std::string& why) {
            plan.notes.push_back(where + "skipped, " + why);
            ++plan.skipped;
        };
        // The reading error is asked for before the text's own problem, because a read that fails
        // midway ends the input as the end of the file would, and the text would be judged by its
        // first part alone.
        if (!in.problem().empty()) {
            if (rules.keep_going)
                skip("it cannot be read: " + in.problem());
            else
                plan.problems.push_back(file.path + ": cannot be read: " + in.problem());
            continue;
        }
        std::string problem = text.problem();
        if (!problem.empty()) {
            if (rules.keep_going)
                skip(problem);
            else
                unfit.push_back(where + problem);
            continue;
        }
        std::string own = subject ? *subject : filed_subject(text.subject());
        // The cut can fall just after a space, so the end is trimmed again. A subject given in the
        // rules is not cut.
        if (!subject && rules.cut_subjects && own.size() > kMaxSubjectLength)
            own = std::string(
                trim_right(std::string_view(own).substr(0, kMaxSubjectLength)));
        problem = subject_problem(own);
        if (!problem.empty()) {
            std::string why = (subject ? "" : "from its first line, ") + problem;
            if (rules.keep_going)
                skip(why);
            else
                unfit.push_back(where + why);
            continue;
        }
        plan.sources.push_back(
            {file.name, file.path, rules.call, filed_subject(own), text.fingerprint()});
    }
    plan.problems.insert(plan.problems.end(), unfit.begin(), unfit.end());
    return plan;
}

FiledTexts::FiledTexts(FileSystem& files, const Target& target) : files_(files) {
    const formats::Database& db = target.db;
    for (const auto& name : files.find(db.dir, db.data_pattern())) {
        std::string_view tag = std::string_view(name).substr(db.name.size());
        if (formats::tag_number(tag)) {
            // The number is the tag without its first character, the same form number_digits
            // gives, so 42 is kept as "042".
            Filed text{db.dir + name, std::string(tag.substr(1)), {}};
            text.print = fingerprint_of(*files.open_input(text.path));
            filed_.push_back(std::move(text));
        }
    }
}

std::string FiledTexts::number_of(
    const Fingerprint& print,
    const std::function<std::unique_ptr<InputFile>()>& open) const {
    // Fingerprints are compared first, so the text is opened only for a likely match, and afresh
    // for each one, since a comparison reads the stream onward.
    for (const auto& text : filed_) {
        if (text.print != print)
            continue;
        std::unique_ptr<InputFile> in = open();
        if (in && same_text(*in, *files_.open_input(text.path)))
            return text.number;
    }
    return "";
}

void leave_out_filed(FileSystem& files, const Target& target, ImportPlan& plan) {
    // The first of equal filed texts is named.
    const FiledTexts filed(files, target);
    // Two sources are the same text when their files agree block by block.
    auto same_files = [&](const Source& a, const Source& b) {
        // Both problems are asked for after the comparison: a failed read ends a stream early, and
        // two streams cut short could otherwise pass as equal.
        RegularFileInput one(files.disk()), other(files.disk());
        return a.print == b.print && one.open(a.path) && other.open(b.path) &&
               same_text(one, other) && one.problem().empty() && other.problem().empty();
    };
    std::vector<Source> kept;
    for (auto& source : plan.sources) {
        // Only kept sources are compared. Of three equal files a, b and c, a is kept and both b
        // and c are noted as the same as a; if a is already filed, none is kept and each note
        // names the filed number.
        auto earlier = std::find_if(kept.begin(), kept.end(), [&](const Source& before) {
            return same_files(before, source);
        });
        if (earlier != kept.end()) {
            plan.notes.push_back(plan.folder + source.name +
                                 ": skipped, the same text as " + plan.folder +
                                 earlier->name + ", filed in this run");
            continue;
        }
        // (A source that cannot be read to its end gives fewer bytes than
        // the filed text of its fingerprint's size, so it matches nothing.)
        std::string same =
            filed.number_of(source.print, [&]() -> std::unique_ptr<InputFile> {
                auto in = std::make_unique<RegularFileInput>(files.disk());
                if (!in->open(source.path))
                    return nullptr;
                return in;
            });
        if (!same.empty()) {
            plan.notes.push_back(plan.folder + source.name +
                                 ": skipped, the same text is filed as " + same);
            continue;
        }
        kept.push_back(std::move(source));
    }
    plan.sources = std::move(kept);
}

Text text_of(Disk& disk, const Source& source) {
    // The source is copied into the function but the disk is held by reference, so the disk must
    // outlive the text while the plan need not.
    return {source.call, source.subject, [&disk, source](OutputFile& out) -> std::string {
                RegularFileInput in(disk);
                TextStream text;
                if (in.open(source.path))
                    text = copy_text(in, &out);
                if (!in.problem().empty())
                    return source.path + ": cannot be read: " + in.problem();
                // By now the bytes have gone to `out`. Returning a problem makes file_texts
                // abandon that output, so the old data file stays.
                if (!text.problem().empty() || text.fingerprint() != source.print)
                    return source.path +
                           ": changed after it was checked, so it was not filed; import "
                           "the folder again once it is complete";
                return "";
            }};
}

}  // namespace quelvan::filer
