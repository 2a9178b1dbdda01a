// SPDX-License-Identifier: MIT
// The trace sink of headless runs: JSON Lines to a file or to standard output ("-").
//
// A file is opened at once (so that a path that cannot be written is a usage error before anything runs) but
// left as it was until begin(): the lines that come before (the scene's load) are held, so a run that stops
// on a usage error leaves an existing trace file byte for byte as it was, and makes none where there was
// none.
#pragma once
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/trace.hpp"

namespace engine {

class FileTraceSink : public TraceSink {
  public:
    // nullptr and `error` set when the file cannot be opened.
    static std::unique_ptr<FileTraceSink> open(const std::string& target, std::string* error);
    ~FileTraceSink() override;
    // Every input has been read and checked: the file is emptied and gets the held lines, then every line.
    void begin();
    void write_line(std::string_view json_line) override;
    void write_block(std::string_view lines) override;
    // Standard output is shared with the summary lines, which must come after the lines before them.
    bool takes_blocks() const override { return owned_; }
    void flush() override;
    // Set once any write has failed (a full disk, /dev/full, a closed pipe): a trace with lines missing must
    // not pass for a whole one. Empty while all is well.
    const std::string& error() const { return error_; }

  private:
    FileTraceSink(std::FILE* f, bool owned, std::string name)
        : file_(f), owned_(owned), name_(std::move(name)) {}
    void write(std::string_view text);
    void note_error();
    std::FILE* file_;
    bool owned_;
    std::string name_;
    std::string error_;
    bool held_ = false;  // lines wait in held_text_ until begin()
    std::string held_text_;
};

}  // namespace engine
