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

void FileTraceSink::write(std::string_view text) {
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) note_error();
}

// The trace hands a file its frame loop's lines in blocks; what comes one line at a time (standard output,
// another thread) goes through the C library's own buffer.
void FileTraceSink::write_line(std::string_view json_line) {
    write(json_line);
    write("\n");
}

void FileTraceSink::write_block(std::string_view lines) {
    write(lines);
}

void FileTraceSink::flush() {
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) note_error();
}

}  // namespace engine
