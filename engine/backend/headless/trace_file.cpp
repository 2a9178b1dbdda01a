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
    write_pending();
    if (owned_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void FileTraceSink::note_error() {
    if (error_.empty()) error_ = name_ + ": cannot write the trace: " + std::strerror(errno ? errno : EIO);
}

void FileTraceSink::write_line(std::string_view json_line) {
    pending_.append(json_line);
    pending_ += '\n';
    // Standard output is shared with the summary lines, which must come after the lines before them.
    if (pending_.size() >= batch || !owned_) write_pending();
}

void FileTraceSink::write_block(std::string_view lines) {
    write_pending();
    errno = 0;
    if (std::fwrite(lines.data(), 1, lines.size(), file_) != lines.size()) note_error();
}

void FileTraceSink::write_pending() {
    if (pending_.empty()) return;
    errno = 0;
    if (std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) note_error();
    pending_.clear();
}

void FileTraceSink::flush() {
    write_pending();
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) note_error();
}

}  // namespace engine
