#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/files/files.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FolderSource : public FileSource {
  public:
    explicit FolderSource(fs::path folder) : folder_(std::move(folder)) {}

    std::optional<std::string> read(std::string_view entry, std::string& error) const override {
        const std::string file = path_of(entry);
        std::error_code ec;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = file + ": cannot open the file: " + std::strerror(errno);
            return std::nullopt;
        }
        if (fs::is_directory(file, ec)) {
            error = file + ": cannot open the file: it is a folder";
            return std::nullopt;
        }
        // Read up to the cap and no further: a device such as /dev/zero, or a file given by mistake, must not
        // fill the memory.
        std::string bytes;
        char block[65536];
        while (in.read(block, sizeof block) || in.gcount() > 0) {
            bytes.append(block, static_cast<std::size_t>(in.gcount()));
            if (bytes.size() > max_file_bytes) {
                error = file + ": " + too_large;
                return std::nullopt;
            }
        }
        if (in.bad()) {
            error = file + ": cannot read the file";
            return std::nullopt;
        }
        return bytes;
    }

    std::optional<std::string> read_head(std::string_view entry, std::size_t bytes,
                                         std::string& error) const override {
        // Plain system calls, as few as can be: a scene's images are measured by their headers at load, a
        // hundred of them. A folder opens, and its read says what it is.
        const std::string file = path_of(entry);
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = file + ": cannot open the file: " + std::strerror(errno);
            return std::nullopt;
        }
        std::string head(bytes, '\0');
        std::size_t got = 0;
        while (got < bytes) {
            ssize_t n = ::read(fd, head.data() + got, bytes - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const bool folder = errno == EISDIR;
                ::close(fd);
                error = file + (folder ? ": cannot open the file" : ": cannot read the file");
                return std::nullopt;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        ::close(fd);
        head.resize(got);
        return head;
    }

    bool is_file(std::string_view entry) const override {
        struct stat st {};
        return ::stat(path_of(entry).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::optional<fs::file_time_type> stamp(std::string_view entry) const override {
        std::error_code ec;
        auto t = fs::last_write_time(path_of(entry), ec);
        if (ec) return std::nullopt;
        return t;
    }

  private:
    // folder / entry, spelt out: the path library splits both into parts to join them.
    std::string path_of(std::string_view entry) const {
        const std::string& folder = folder_.native();
        if (folder.empty() || entry.starts_with('/')) return std::string(entry);
        std::string file;
        file.reserve(folder.size() + 1 + entry.size());
        file += folder;
        if (file.back() != '/') file += '/';
        file += entry;
        return file;
    }

    fs::path folder_;
};

}  // namespace

std::shared_ptr<const FileSource> folder_source(fs::path folder) {
    return std::make_shared<FolderSource>(std::move(folder));
}

}  // namespace engine
