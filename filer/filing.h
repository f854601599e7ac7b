// Filing texts: each text becomes a data file and the index line that
// describes it, and the newest-number file moves on to the last of them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filer/database.h"
#include "filer/newest.h"

namespace quelvan {
class FileSystem;
class OutputFile;
}  // namespace quelvan

namespace quelvan::filer {

// One text, ready to be filed.
struct Text {
    std::string call;     // as the index line holds it
    std::string subject;  // as the index line holds it
    // Writes the text's data file through `out` (see text_copy.h), reading
    // it as it goes; returns why it cannot be filed after all, or "".
    std::function<std::string(OutputFile& out)> write;
};

// What file_texts filed: the numbers of the texts filed, in order, and,
// when it stopped before the last, why the next one could not be.
struct Filing {
    std::vector<int> numbers;
    std::string problem;
};

// A file number as dbfile shows it: three digits, as in the data file's
// name (42 gives "042").
std::string number_digits(int number);

// The numbers that `count` texts get, in filing order, starting at
// `first` and going round the ring.
std::vector<int> numbers_for(std::size_t count, int first, const Target& target);

// Files the texts in order under the numbers after the newest one. The
// texts never exceed the ring.
//
// Every file is rewritten safely (a temporary file renamed over the old
// one), in an order that keeps the database whole at every step: a line
// about to describe a new text is emptied before the text's data file
// takes its place (the data file is written first, into its temporary
// file, so that a text found unfit while it is copied changes nothing),
// then the index lines that name the new data files are written, and the
// newest-number file last. So a run that stops anywhere leaves no index
// line naming a text that is missing or that is another text than the one
// the line describes. The files of one index file are done together.
// A text whose `write` gives a problem is not filed, nor any after it; the
// ones before it are filed completely.
// `progress` is called after each data file with the count written so far.
Filing file_texts(FileSystem& files, const Target& target, const Newest& newest,
                  const std::vector<Text>& texts,
                  const std::function<void(std::size_t)>& progress = {});

}  // namespace quelvan::filer
