// The sysop's console: standard error, never the radio user's reply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvan {

class Console {
  public:
    virtual ~Console() = default;
    virtual void bell() = 0;
    virtual void line(std::string_view text) = 0;
};

// Writes lines to standard error; the bell only when it is a terminal.
class StderrConsole : public Console {
  public:
    void bell() override;
    void line(std::string_view text) override;
};

// Keeps what was printed, for tests.
class RecordingConsole : public Console {
  public:
    void bell() override { ++bells; }
    void line(std::string_view text) override { lines.emplace_back(text); }
    int bells = 0;
    std::vector<std::string> lines;
};

}  // namespace quelvan
