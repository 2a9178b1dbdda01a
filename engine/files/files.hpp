// SPDX-License-Identifier: MIT
// Every asset read goes through here: scenes, templates, images, sounds, fonts, the input script. The assets
// are a folder or a zip archive of one (as a phone's package holds them); a file below the mounted root is
// read from there, any other file from the file system. Safe to call from any thread.
#pragma once
#include <cstddef>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// One place files come from. `entry` is a relative path with '/' between its parts, already checked to stay
// inside the source.
class FileSource {
  public:
    virtual ~FileSource() = default;
    virtual std::optional<std::string> read(std::string_view entry, std::string& error) const = 0;
    // At most the first `bytes` of the entry (a header); a source that cannot stop early reads it whole.
    virtual std::optional<std::string> read_head(std::string_view entry, std::size_t bytes,
                                                 std::string& error) const {
        auto all = read(entry, error);
        if (all && all->size() > bytes) all->resize(bytes);
        return all;
    }
    virtual bool is_file(std::string_view entry) const = 0;
    // Changes whenever the entry may have (its own or its archive's modification time); empty when unknown.
    virtual std::optional<std::filesystem::file_time_type> stamp(std::string_view entry) const = 0;
};

// The largest file read whole (a scene, an input script, an ads simulation file, an image): anything larger
// is refused with a message rather than read until memory runs out.
inline constexpr std::size_t max_file_bytes = std::size_t{64} << 20;
inline constexpr const char* too_large = "larger than 64 MiB; not read";

class Files {
  public:
    // The assets at `root`, a folder or a zip archive (also a jar), from now on. Mounting the root already
    // mounted keeps it. False, with what went wrong in `error`, when an archive cannot be opened; the earlier
    // mount then stays.
    static bool mount(const std::filesystem::path& root, std::string* error = nullptr);
    // A source made elsewhere (tests).
    static void mount(const std::filesystem::path& root, std::shared_ptr<const FileSource> source);
    static void unmount();
    static std::filesystem::path mounted_root();

    // The whole file; empty, with a message naming the file in `error`, when it cannot be read.
    static std::optional<std::string> read(const std::filesystem::path& file, std::string* error = nullptr);
    // At most the first `bytes` of the file, without reading the rest; empty as read() is.
    static std::optional<std::string> read_head(const std::filesystem::path& file, std::size_t bytes,
                                                std::string* error = nullptr);
    // The file as a stream; null when it cannot be read.
    static std::unique_ptr<std::istream> open(const std::filesystem::path& file,
                                              std::string* error = nullptr);
    static bool is_file(const std::filesystem::path& file);
    static std::optional<std::filesystem::file_time_type> stamp(const std::filesystem::path& file);
};

// Files below a folder.
std::shared_ptr<const FileSource> folder_source(std::filesystem::path folder);
// Whether `file` starts as a zip archive does.
bool is_zip_file(const std::filesystem::path& file);
// The entries of a zip archive: those below its "assets/" folder when it has one (a package's assets, or
// `zip -r` of the assets folder), else all. Null, with `error`, when it cannot be opened or this build reads
// no archives.
std::shared_ptr<const FileSource> zip_source(const std::filesystem::path& archive, std::string* error);

}  // namespace engine
