// dbfile import: the texts of a folder, read and checked before any of
// them is filed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filer/database.h"
#include "filer/filing.h"
#include "filer/text_stream.h"

namespace quelvan {
class Disk;
class FileSystem;
}  // namespace quelvan

namespace quelvan::filer {

// A file of the folder, checked: only what filing it needs is kept, and it
// is read again when it is filed.
struct Source {
    std::string name;  // the file's name in the folder, as it is there
    std::string path;  // the folder as given and the name
    std::string call;
    std::string subject;
    Fingerprint print;  // of the data file it gives
};

struct ImportPlan {
    std::vector<Source> sources;        // in name order
    std::vector<std::string> problems;  // one line each; nothing is filed when any
    std::vector<std::string> notes;     // entries left out, one line each
    std::string folder;                 // the folder as given, ending in "/"
    std::size_t skipped = 0;            // files that cannot be filed (--keep-going)
};

// How import makes texts of the files.
struct ImportRules {
    std::string call;                      // as the index line holds it
    const std::string* subject = nullptr;  // --subject; null: each text's first line
    // --keep-going: a file that cannot be read or filed is left out with a
    // note saying why, and counted in `skipped`; without it, such a file
    // is a problem and nothing is filed.
    bool keep_going = false;
    // --cut-subjects: a subject taken from a first line longer than the
    // subject field is cut to the field (the text keeps its line whole).
    bool cut_subjects = false;
};

// Reads every regular file of the folder `dir` (on `disk`, exactly as
// typed) in name order (names that
// begin with "." are left out, and so are subdirectories; links, FIFOs and
// devices are left out with a note), one block at a time, and makes each
// a text by `rules`.
ImportPlan plan_import(Disk& disk, const std::string& dir, const ImportRules& rules);

// Leaves out of the plan every text that is the same, line for line, as a
// text already filed in the database, with a note naming the number it is
// filed under, so that importing a folder again files nothing twice; and
// every text that is the same as a text before it in the folder, with a
// note naming that one, which is filed. Texts are compared whole, by their
// fingerprints and then block by block. Run it under the lock.
void leave_out_filed(FileSystem& files, const Target& target, ImportPlan& plan);

// The texts filed in a database, by the fingerprints of their data files,
// with the number each is filed under, in name order.
class FiledTexts {
  public:
    FiledTexts(FileSystem& files, const Target& target);

    // The number (three digits) of the first filed text that is the same,
    // line for line, as the text `open` gives (its fingerprint `print`);
    // "" when none is. `open` gives nothing when the text cannot be read
    // again, which matches nothing.
    std::string number_of(const Fingerprint& print,
                          const std::function<std::unique_ptr<InputFile>()>& open) const;

  private:
    struct Filed {
        std::string path;
        std::string number;
        Fingerprint print;
    };
    FileSystem& files_;
    std::vector<Filed> filed_;
};

// The source as a text to file: read again from `disk` as it is copied,
// and found unfit when it is no longer the text that was checked.
Text text_of(Disk& disk, const Source& source);

}  // namespace quelvan::filer
