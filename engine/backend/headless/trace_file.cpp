#include "engine/backend/headless/trace_file.hpp"

#include <cerrno>
#include <cstring>

namespace engine {

std::unique_ptr<FileTraceSink> FileTraceSink::open(const std::string& target, std::string* error) {
    if (target == "-") return std::unique_ptr<FileTraceSink>(new FileTraceSink(stdout, false));
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) {
        if (error) *error = target + ": cannot write the trace: " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileTraceSink>(new FileTraceSink(f, true));
}

FileTraceSink::~FileTraceSink() {
    if (owned_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void FileTraceSink::write_line(std::string_view json_line) {
    std::fwrite(json_line.data(), 1, json_line.size(), file_);
    std::fputc('\n', file_);
}

void FileTraceSink::flush() {
    std::fflush(file_);
}

}  // namespace engine
