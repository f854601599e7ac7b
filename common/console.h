// The program's standard streams: the sysop's console (standard error,
// never the radio user's reply), standard output and standard input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quelvan {

class Console {
  public:
    virtual ~Console() = default;
    // The console: the bell, a whole line (a line end is added), and text
    // as it stands (a progress line that rewrites itself).
    virtual void bell() = 0;
    virtual void line(std::string_view text) = 0;
    virtual void text(std::string_view text) = 0;
    // Standard output: what a command-line run answers (--help, dbfile's
    // numbers and check results).
    virtual void out(std::string_view text) = 0;
    // Up to `size` bytes of standard input (the text of dbfile add, read
    // in blocks); 0 only at its end.
    virtual std::size_t read_input(char* buffer, std::size_t size) = 0;
    virtual bool input_is_terminal() = 0;
    virtual bool console_is_terminal() = 0;
};

// The real streams. The bell sounds only when standard error is a
// terminal; console text is written at once, output when the run ends.
// Standard input is read with read(2) itself, and its end is kept once
// met: at a terminal one Ctrl-D at the start of a line ends the input
// (a large fread would ask the terminal again after it).
class StandardConsole : public Console {
  public:
    void bell() override;
    void line(std::string_view text) override;
    void text(std::string_view text) override;
    void out(std::string_view text) override;
    std::size_t read_input(char* buffer, std::size_t size) override;
    bool input_is_terminal() override;
    bool console_is_terminal() override;

  private:
    bool input_ended_ = false;
};

// Keeps what was written and serves a given input, for tests.
class RecordingConsole : public Console {
  public:
    void bell() override { ++bells; }
    void line(std::string_view text) override {
        lines.emplace_back(text);
        errors.append(text);
        errors += '\n';
    }
    void text(std::string_view text) override { errors.append(text); }
    void out(std::string_view text) override { output.append(text); }
    std::size_t read_input(char* buffer, std::size_t size) override {
        std::size_t n = std::min(size, input.size() - input_read);
        std::memcpy(buffer, input.data() + input_read, n);
        input_read += n;
        return n;
    }
    bool input_is_terminal() override { return input_terminal; }
    bool console_is_terminal() override { return console_terminal; }

    int bells = 0;
    std::vector<std::string> lines;  // the whole lines written to the console
    std::string errors;              // everything written to the console
    std::string output;              // everything written to standard output
    std::string input;
    std::size_t input_read = 0;  // how much of `input` was read
    bool input_terminal = false;
    bool console_terminal = false;
};

}  // namespace quelvan
