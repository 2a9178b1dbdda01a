/*
 * Sends each file request either to the mounted source or to the plain file system. The requests
 * pass their path through where(), which copies the mount under the lock and returns a source with
 * the entry to ask it for; the read itself runs without this lock. Mounting a path opens the new
 * source before taking the lock to swap it in, so requests on other threads go on meanwhile.
 */
#include "engine/files/files.hpp"

#include <mutex>
#include <sstream>

#include "engine/core/context.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct Mount {
    fs::path root;  // absolute and normal
    std::shared_ptr<const FileSource> source;
};

struct FileState {
    std::mutex mutex;
    Mount mount;
    // Its folder is empty, so an entry is used as the path just as given. It is never reassigned
    // here, so where() reads it without the lock.
    std::shared_ptr<const FileSource> plain = folder_source({});
};
FileState& state() {
    return Context::current().get<FileState>();
}

fs::path normal(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    // "ui/../a.png" in the working folder /run becomes "/run/a.png". The tidying works on the text
    // alone, so the file need not exist.
    return (ec ? p : a).lexically_normal();
}

// Where a file is read from: the mount, with the file's entry inside it, or the file system.
struct Where {
    std::shared_ptr<const FileSource> source;
    std::string entry;
};

// An absolute path with no ".", ".." or empty part: already what normal() would make of it.
bool plainly_absolute(std::string_view p) {
    if (p.empty() || p.front() != '/' || p.back() == '/') return false;
    for (std::size_t at = 0; at < p.size();) {
        std::size_t end = p.find('/', at + 1);
        if (end == std::string_view::npos) end = p.size();
        std::string_view part = p.substr(at + 1, end - at - 1);
        if (part.empty() || part == "." || part == "..") return false;
        at = end;
    }
    return true;
}

Where where(const fs::path& file) {
    FileState& s = state();
    Mount m;
    {
        std::lock_guard lock(s.mutex);
        // The copy shares ownership, so a source replaced or unmounted during a read lives until
        // that read is done.
        m = s.mount;
    }
    // The common case, an asset path made from the absolute root, without the path library's splitting.
    if (m.source && plainly_absolute(file.native())) {
        std::string_view f = file.native(), root = m.root.native();
        while (root.size() > 1 && root.back() == '/') root.remove_suffix(1);
        // With the root /data/assets, /data/assets/ui/a.png gives the entry ui/a.png; the test for
        // the slash keeps out /data/assets2/a.png, which starts with the same text.
        if (f.size() > root.size() + 1 && f.starts_with(root) && f[root.size()] == '/')
            return {m.source, std::string(f.substr(root.size() + 1))};
        // Both texts are in normal form here, so no match means the file is outside. A root of "/"
        // fails this test and is left to the comparison by parts.
        if (plainly_absolute(root)) return {s.plain, file.string()};
    }
    if (m.source) {
        fs::path f = normal(file);
        // Comparing whole normal parts settles relative paths and "..": /data/assets/../x is
        // /data/x by now and stops at "assets".
        auto [root_end, f_it] = std::mismatch(m.root.begin(), m.root.end(), f.begin(), f.end());
        // A trailing separator of the root ("assets/") is an empty last part.
        if (root_end != m.root.end() && root_end->empty()) ++root_end;
        if (root_end == m.root.end() && f_it != f.end()) {
            std::string entry;
            for (; f_it != f.end(); ++f_it) {
                if (f_it->empty()) continue;
                if (!entry.empty()) entry += '/';
                entry += f_it->string();
            }
            if (!entry.empty()) return {m.source, entry};
        }
    }
    return {s.plain, file.string()};
}

}  // namespace

bool Files::mount(const fs::path& root, std::string* error) {
    fs::path r = normal(root);
    FileState& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Returning here keeps an archive open as it is; the same path is opened afresh only after
        // unmount() or another mount.
        if (s.mount.source && s.mount.root == r) return true;
    }
    std::error_code ec;
    std::shared_ptr<const FileSource> source;
    if (fs::is_directory(r, ec) || !fs::exists(r, ec)) {
        // A folder not there (yet) finds nothing, as an empty one would.
        source = folder_source(r);
    } else if (is_zip_file(r)) {
        std::string why;
        source = zip_source(r, &why);
        if (!source) {
            if (error) *error = why;
            return false;
        }
    } else {
        if (error) *error = root.string() + ": neither a folder nor a zip archive";
        return false;
    }
    std::lock_guard lock(s.mutex);
    s.mount = {r, std::move(source)};
    return true;
}

void Files::mount(const fs::path& root, std::shared_ptr<const FileSource> source) {
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    s.mount = {normal(root), std::move(source)};
}

void Files::unmount() {
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    s.mount = {};
}

fs::path Files::mounted_root() {
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    return s.mount.root;
}

std::optional<std::string> Files::read(const fs::path& file, std::string* error) {
    Where w = where(file);
    std::string why;
    auto bytes = w.source->read(w.entry, why);
    if (!bytes && error) *error = why;
    return bytes;
}

std::optional<std::string> Files::read_head(const fs::path& file, std::size_t bytes, std::string* error) {
    Where w = where(file);
    std::string why;
    auto head = w.source->read_head(w.entry, bytes, why);
    if (!head && error) *error = why;
    return head;
}

// Reads the whole file into memory first, so the stream keeps no file open and a later mount does
// not disturb it.
std::unique_ptr<std::istream> Files::open(const fs::path& file, std::string* error) {
    auto bytes = read(file, error);
    if (!bytes) return nullptr;
    return std::make_unique<std::istringstream>(std::move(*bytes), std::ios::binary);
}

bool Files::is_file(const fs::path& file) {
    Where w = where(file);
    return w.source->is_file(w.entry);
}

std::optional<fs::file_time_type> Files::stamp(const fs::path& file) {
    Where w = where(file);
    return w.source->stamp(w.entry);
}

}  // namespace engine
