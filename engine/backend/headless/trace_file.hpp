// The trace sink of headless runs: JSON Lines to a file or to standard output ("-").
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
    void write_line(std::string_view json_line) override;
    void flush() override;

  private:
    FileTraceSink(std::FILE* f, bool owned) : file_(f), owned_(owned) { pending_.reserve(batch); }
    void write_pending();
    // Lines to a file are gathered and written a batch at a time: a round writes thousands of lines, and a
    // call into the C library for each (with its lock) cost more than making them.
    static constexpr std::size_t batch = 64 * 1024;
    std::FILE* file_;
    bool owned_;
    std::string pending_;
};

}  // namespace engine
