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
    void flush();

private:
    FileTraceSink(std::FILE* f, bool owned) : file_(f), owned_(owned) {}
    std::FILE* file_;
    bool owned_;
};

}  // namespace engine
