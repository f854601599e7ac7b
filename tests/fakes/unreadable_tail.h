// An input that gives its bytes and then fails with a device error, as a
// file whose tail cannot be read: a reader that reads past them fails, so
// a test shows where a reader stops.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "common/execution_error.h"
#include "common/input.h"

namespace quelvan::fakes {

class UnreadableTail : public InputFile {
  public:
    explicit UnreadableTail(std::string good) : good_(std::move(good)) {}
    std::size_t read(char* buffer, std::size_t size) override {
        if (at_ == good_.size())
            throw ExecutionError(error::device_io_error);
        const std::size_t n = std::min(size, good_.size() - at_);
        good_.copy(buffer, n, at_);
        at_ += n;
        return n;
    }

  private:
    std::string good_;
    std::size_t at_ = 0;
};

}  // namespace quelvan::fakes
