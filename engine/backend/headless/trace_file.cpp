#include "engine/backend/headless/trace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

std::unique_ptr<FileTraceSink> FileTraceSink::open(const std::string& target, std::string* error) {
    if (target == "-")
        return std::unique_ptr<FileTraceSink>(new FileTraceSink(stdout, false, "standard output"));
    auto failed = [&]() -> std::unique_ptr<FileTraceSink> {
        if (error) *error = target + ": cannot write the trace: " + std::strerror(errno);
        return nullptr;
    };
    // Not truncated here: that waits for begin(). A pipe or a terminal is opened once, as it is; a file that
    // is not there yet is made only by begin(), once its folder is known to take it.
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        std::string folder = std::filesystem::path(target).parent_path().string();
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0) return failed();
        auto sink = std::unique_ptr<FileTraceSink>(new FileTraceSink(nullptr, true, target));
        sink->held_ = true;
        return sink;
    }
    if (fd < 0) return failed();
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        int err = errno;
        ::close(fd);
        errno = err;
        return failed();
    }
    auto sink = std::unique_ptr<FileTraceSink>(new FileTraceSink(f, true, target));
    sink->held_ = true;
    return sink;
}

FileTraceSink::~FileTraceSink() {
    if (!file_) return;
    if (owned_)
        std::fclose(file_);
    else
        std::fflush(file_);
}

void FileTraceSink::begin() {
    if (!held_) return;
    held_ = false;
    if (!file_) {
        int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!file_) {
            note_error();
            if (fd >= 0) ::close(fd);
            held_text_.clear();
            return;
        }
    }
    struct stat st {};
    if (::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        errno = 0;
        if (::ftruncate(::fileno(file_), 0) != 0) note_error();
    }
    std::string held;
    held.swap(held_text_);
    write(held);
}

void FileTraceSink::note_error() {
    if (error_.empty()) error_ = name_ + ": cannot write the trace: " + std::strerror(errno ? errno : EIO);
}

void FileTraceSink::write(std::string_view text) {
    if (held_) {
        held_text_.append(text);
        return;
    }
    if (!file_) return;  // could not be made: said once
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
    if (held_ || !file_) return;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) note_error();
}

}  // namespace engine
