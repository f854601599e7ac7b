// Texts read block by block: copied into their data files, fingerprinted,
// and compared with each other, holding a block or two of them at most.
#pragma once

#include <string>

#include "common/input.h"
#include "filer/text_stream.h"

namespace quelvan {
class Console;
class OutputFile;
}  // namespace quelvan

namespace quelvan::filer {

// Reads `in` to its end and writes its data file through `out` (nowhere
// when null). The returned stream tells whether it is text, its subject
// and the fingerprint of the data-file bytes. A text found unfit has been
// written in part: the caller abandons `out`.
TextStream copy_text(InputFile& in, OutputFile* out);

// The fingerprint of the data file that `in` would give: a filed data
// file's own bytes when it was written by dbfile.
Fingerprint fingerprint_of(InputFile& in);

// True when `a` and `b` give the same data-file bytes: the same lines,
// line for line. Compared block by block.
bool same_text(InputFile& a, InputFile& b);

// Standard input read through the console, in blocks.
class ConsoleInput : public InputFile {
  public:
    explicit ConsoleInput(Console& console) : console_(console) {}
    std::size_t read(char* buffer, std::size_t size) override;

  private:
    Console& console_;
};

}  // namespace quelvan::filer
