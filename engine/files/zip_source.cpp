#include <fstream>

#include "engine/files/files.hpp"

#ifdef ENGINE_HAVE_LIBZIP
#include <zip.h>

#include <mutex>
#endif

namespace engine {

namespace fs = std::filesystem;

bool is_zip_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4] = {};
    // A local file header, or the end record of an empty archive.
    return in.read(head, 4) && head[0] == 'P' && head[1] == 'K' &&
           ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

#ifndef ENGINE_HAVE_LIBZIP

std::shared_ptr<const FileSource> zip_source(const fs::path& archive, std::string* error) {
    if (error) *error = archive.string() + ": this build reads no zip archives (built without libzip)";
    return nullptr;
}

#else

namespace {

class ZipSource : public FileSource {
  public:
    ZipSource(fs::path archive, zip_t* zip, std::string prefix, fs::file_time_type stamp)
        : archive_(std::move(archive)), zip_(zip), prefix_(std::move(prefix)), stamp_(stamp) {}
    ~ZipSource() override { zip_discard(zip_); }
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    std::optional<std::string> read(std::string_view entry, std::string& error) const override {
        std::string name = prefix_ + std::string(entry);
        std::string where = archive_.string() + "/" + std::string(entry);
        // One archive handle serves every thread (the painter decodes on several): reads take turns.
        std::lock_guard lock(mutex_);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_, name.c_str(), 0, &st) != 0 || name.ends_with('/')) {
            error = where + ": no such entry in the archive";
            return std::nullopt;
        }
        // The same cap as a file read whole, judged by the size the archive records before anything is
        // read; an entry that holds more than it records is caught below, one byte past that size.
        if (!(st.valid & ZIP_STAT_SIZE)) {
            error = where + ": the archive records no size for the entry; not read";
            return std::nullopt;
        }
        if (st.size > max_file_bytes) {
            error = where + ": " + too_large;
            return std::nullopt;
        }
        zip_file_t* f = zip_fopen_index(zip_, st.index, 0);
        if (!f) {
            error = where + ": " + zip_strerror(zip_);
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_uint64_t got = 0;
        zip_int64_t n = 1;
        while (got < st.size && (n = zip_fread(f, bytes.data() + got, st.size - got)) > 0)
            got += static_cast<zip_uint64_t>(n);
        // A damaged entry shows only at its end, where the checksum is tested: one more read, which must
        // find nothing.
        char past = 0;
        if (n >= 0) n = zip_fread(f, &past, 1);
        std::string why = n < 0 ? zip_file_strerror(f) : "";
        zip_fclose(f);
        if (n > 0 && got == st.size) {
            error = where + ": the entry holds more than the archive records for it; not read";
            return std::nullopt;
        }
        if (n != 0 || got != st.size) {
            error = where + ": cannot read the entry" + (why.empty() ? "" : ": " + why);
            return std::nullopt;
        }
        return bytes;
    }

    bool is_file(std::string_view entry) const override {
        std::string name = prefix_ + std::string(entry);
        if (name.ends_with('/')) return false;
        std::lock_guard lock(mutex_);
        return zip_name_locate(zip_, name.c_str(), 0) >= 0;
    }

    std::optional<fs::file_time_type> stamp(std::string_view entry) const override {
        if (!is_file(entry)) return std::nullopt;
        return stamp_;
    }

  private:
    fs::path archive_;
    zip_t* zip_;
    std::string prefix_;
    fs::file_time_type stamp_;
    mutable std::mutex mutex_;
};

}  // namespace

std::shared_ptr<const FileSource> zip_source(const fs::path& archive, std::string* error) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        if (error) *error = archive.string() + ": cannot open the archive: " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return nullptr;
    }
    std::string prefix;
    zip_int64_t n = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
            name && std::string_view(name).starts_with("assets/")) {
            prefix = "assets/";
            break;
        }
    std::error_code ec;
    auto stamp = fs::last_write_time(archive, ec);
    return std::make_shared<ZipSource>(archive, zip, prefix, stamp);
}

#endif

}  // namespace engine
