/*
 * Refuses a target that is not a regular file, lets the caller fill a temporary file beside it,
 * then flushes, syncs and checks that file before renaming it over the target. Once the temporary
 * file exists, a failure on the way to the rename goes through one helper that removes it. The
 * order matters: renaming before the sync could leave a damaged target after a crash.
 */
#include "engine/app/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// What kind of thing is at `target` when it is not a regular file, or empty when it may be replaced.
std::string not_replaceable(const std::filesystem::path& target) {
    struct stat st {};
    // lstat looks at a link itself, not at what it points to. A missing target is fine; other
    // errors refuse the write.
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISLNK(st.st_mode)) return "is a symbolic link";
    if (S_ISDIR(st.st_mode)) return "is a folder";
    if (S_ISFIFO(st.st_mode)) return "is a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device";
    return "is not a regular file";
}

}  // namespace

bool write_whole_file(const std::filesystem::path& target,
                      const std::function<bool(std::FILE* out, std::string& error)>& fill,
                      std::string& error) {
    const std::string name = target.string();
    if (std::string what = not_replaceable(target); !what.empty()) {
        error = name + ": " + what + "; not replaced";
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // For "shots/a.png" this is "shots/.a.png.XXXXXX"; staying in the same folder lets rename
    // work, as it cannot cross file systems.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    // Made with O_EXCL: an existing name, a link among them, is never opened.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    const std::string temp_name(temp.data());
    auto failed = [&](std::string why) {
        ::unlink(temp_name.c_str());
        error = name + ": " + why;
        return false;
    };
    ::fchmod(fd, 0644);
    std::FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        // Kept because close may change errno.
        int err = errno;
        ::close(fd);
        return failed(std::strerror(err));
    }
    std::string fill_error;
    bool ok = fill(out, fill_error);
    // Cleared because ferror can report an earlier failed write while fflush succeeds and leaves
    // errno alone; EIO stands in then.
    errno = 0;
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
        ok = false;
        fill_error = std::strerror(errno ? errno : EIO);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        fill_error = std::strerror(errno);
    }
    struct stat st {};
    // An empty result counts as a failure, even when fill returned true.
    if (ok && (::fstat(fd, &st) != 0 || st.st_size == 0)) {
        ok = false;
        fill_error = "nothing was written";
    }
    // Closed even after a failure, but the first error is the one reported.
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        fill_error = std::strerror(errno);
    }
    if (!ok) return failed(fill_error.empty() ? "cannot be written" : fill_error);
    // Checked again just before: what came in its place meanwhile is not replaced either.
    if (std::string what = not_replaceable(target); !what.empty()) return failed(what + "; not replaced");
    if (::rename(temp_name.c_str(), name.c_str()) != 0) return failed(std::strerror(errno));
    // Syncs the folder so the rename itself survives a crash; failure is ignored, as the target is
    // already replaced.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace engine
