// A file system held in memory, for the fuzz targets: the readers run on
// the fuzzer's bytes without touching the disk. Paths are kept exactly as
// given; a directory search compares bare names exactly.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "common/files.h"

namespace quelvan::fuzz {

class MemoryFiles : public FileSystem {
  public:
    std::map<std::string, std::string> files;

    bool exists(std::string_view prefix, std::string_view bare) override;
    std::vector<std::string> find(std::string_view prefix,
                                  std::string_view pattern) override;
    std::string read_bytes(const std::string& path) override;
    std::string read_or_create(const std::string& path) override;
    std::unique_ptr<OutputFile> open_output(const std::string& path,
                                            WriteMode mode) override;
    void remove(const std::string& path) override;
    const std::string& last_opened() const override { return last_opened_; }

  private:
    std::string last_opened_;
};

}  // namespace quelvan::fuzz
