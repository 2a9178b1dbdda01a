#include "engine/backend/headless/trace_file.hpp"

#include <cerrno>
#include <cstring>

namespace engine {

std::unique_ptr<FileTraceSink> FileTraceSink::open(const std::string& target, std::string* error) {
    if (target == "-")
        return std::unique_ptr<FileTraceSink>(new FileTraceSink(stdout, false, "standard output"));
    std::FILE* f = std::fopen(target.c_str(), "wb");
    if (!f) {
        if (error) *error = target + ": cannot write the trace: " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileTraceSink>(new FileTraceSink(f, true, target));
}

FileTraceSink::~FileTraceSink() {
    if (owned_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void FileTraceSink::note_error() {
    if (error_.empty()) error_ = name_ + ": cannot write the trace: " + std::strerror(errno ? errno : EIO);
}

void FileTraceSink::write_line(std::string_view json_line) {
    if (std::fwrite(json_line.data(), 1, json_line.size(), file_) != json_line.size() ||
        std::fputc('\n', file_) == EOF)
        note_error();
}

bool FileTraceSink::flush() {
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) note_error();
    return error_.empty();
}

}  // namespace engine
