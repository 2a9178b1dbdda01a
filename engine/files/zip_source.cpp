/*
 * Serves files out of a zip archive through libzip, which is loaded at run time rather than
 * linked. zip_source() gets the table of library functions from ziplib(), opens the archive, looks
 * for an "assets/" folder and hands the open handle to a ZipSource, which owns it from then on.
 * Every read and lookup goes through that one handle under one mutex, and an entry's name in the
 * archive is the prefix plus the path asked for. Without ENGINE_HAVE_LIBZIP only the signature
 * test works, and zip_source() reports why it returns null.
 */
#include <fstream>
#include <type_traits>

#include "engine/files/files.hpp"

#ifdef ENGINE_HAVE_LIBZIP
#include <dlfcn.h>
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

// Same signature as the libzip version, so Files::mount() passes on this message and keeps its
// earlier mount.
std::shared_ptr<const FileSource> zip_source(const fs::path& archive, std::string* error) {
    if (error) *error = archive.string() + ": this build reads no zip archives (built without libzip)";
    return nullptr;
}

#else

namespace {

// libzip is opened when the first archive is: a run from a folder maps neither it nor the crypto library it
// brings along (a fifth of a headless start's CPU).
struct ZipLib {
    // decltype names each type from zip.h without using the function, so calls are type-checked
    // and nothing has to be linked.
    decltype(&::zip_open) open;
    decltype(&::zip_discard) discard;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_get_name) get_name;
    decltype(&::zip_name_locate) name_locate;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat) stat;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_file_strerror) file_strerror;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_fini) error_fini;
};

// Null, with why in `error`, when the library is not there.
const ZipLib* ziplib(std::string& error) {
    // The lambda below runs once, even with several threads calling; the text is static so that
    // later calls report the same reason.
    static std::string why;
    static const ZipLib* lib = []() -> const ZipLib* {
        void* h = dlopen(ENGINE_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = dlerror();
            why = e ? e : "cannot load " ENGINE_LIBZIP_SONAME;
            return nullptr;
        }
        static ZipLib z;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            // dlsym gives an untyped pointer, cast here to the type of the member being filled;
            // one missing name leaves `all` false for good.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)> >(dlsym(h, name));
            all = all && fn;
        };
        get(z.open, "zip_open");
        get(z.discard, "zip_discard");
        get(z.get_num_entries, "zip_get_num_entries");
        get(z.get_name, "zip_get_name");
        get(z.name_locate, "zip_name_locate");
        get(z.stat_init, "zip_stat_init");
        get(z.stat, "zip_stat");
        get(z.fopen_index, "zip_fopen_index");
        get(z.fread, "zip_fread");
        get(z.fclose, "zip_fclose");
        get(z.strerror, "zip_strerror");
        get(z.file_strerror, "zip_file_strerror");
        get(z.error_init_with_code, "zip_error_init_with_code");
        get(z.error_strerror, "zip_error_strerror");
        get(z.error_fini, "zip_error_fini");
        if (!all) {
            why = ENGINE_LIBZIP_SONAME " lacks a function it should have";
            return nullptr;
        }
        // The library is never closed, so these pointers and the reference each ZipSource keeps
        // stay valid.
        return &z;
    }();
    if (!lib) error = why;
    return lib;
}

// Owns the open archive handle. read_head() is inherited, so even a header costs a read of the
// whole entry.
class ZipSource : public FileSource {
  public:
    ZipSource(const ZipLib& z, fs::path archive, zip_t* zip, std::string prefix, fs::file_time_type stamp)
        : z_(z), archive_(std::move(archive)), zip_(zip), prefix_(std::move(prefix)), stamp_(stamp) {}
    // Closes the archive without writing anything to it.
    ~ZipSource() override { z_.discard(zip_); }
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    std::optional<std::string> read(std::string_view entry, std::string& error) const override {
        std::string name = prefix_ + std::string(entry);
        std::string where = archive_.string() + "/" + std::string(entry);
        // One archive handle serves every thread (the painter decodes on several): reads take turns.
        std::lock_guard lock(mutex_);
        zip_stat_t st;
        z_.stat_init(&st);
        if (z_.stat(zip_, name.c_str(), 0, &st) != 0 || name.ends_with('/')) {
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
        zip_file_t* f = z_.fopen_index(zip_, st.index, 0);
        if (!f) {
            error = where + ": " + z_.strerror(zip_);
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        zip_uint64_t got = 0;
        // Starts above zero so that an entry of size 0, which skips the loop, still gets the check
        // read below.
        zip_int64_t n = 1;
        while (got < st.size && (n = z_.fread(f, bytes.data() + got, st.size - got)) > 0)
            got += static_cast<zip_uint64_t>(n);
        // A damaged entry shows only at its end, where the checksum is tested: one more read, which must
        // find nothing.
        char past = 0;
        if (n >= 0) n = z_.fread(f, &past, 1);
        // The message belongs to the open entry, so it is copied before the close.
        std::string why = n < 0 ? z_.file_strerror(f) : "";
        z_.fclose(f);
        // For a recorded size of 10, the loop fills 10 bytes and the extra read must return 0: 1
        // means a longer entry, below 0 a damaged one. An entry that ends at 7 fails the next
        // test, with no library message to add.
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
        return z_.name_locate(zip_, name.c_str(), 0) >= 0;
    }

    std::optional<fs::file_time_type> stamp(std::string_view entry) const override {
        if (!is_file(entry)) return std::nullopt;
        // The archive's own time, taken when it was opened, stands for every entry, so it does not
        // change while this source is in use.
        return stamp_;
    }

  private:
    const ZipLib& z_;
    fs::path archive_;
    zip_t* zip_;
    std::string prefix_;
    fs::file_time_type stamp_;
    mutable std::mutex mutex_;
};

}  // namespace

std::shared_ptr<const FileSource> zip_source(const fs::path& archive, std::string* error) {
    std::string why;
    const ZipLib* lib = ziplib(why);
    if (!lib) {
        if (error) *error = archive.string() + ": cannot read zip archives: " + why;
        return nullptr;
    }
    const ZipLib& z = *lib;
    int code = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks to the opening, so an archive that fails them
    // is refused at mount.
    zip_t* zip = z.open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        zip_error_t e;
        z.error_init_with_code(&e, code);
        if (error) *error = archive.string() + ": cannot open the archive: " + z.error_strerror(&e);
        z.error_fini(&e);
        return nullptr;
    }
    std::string prefix;
    zip_int64_t n = z.get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = z.get_name(zip, static_cast<zip_uint64_t>(i), 0);
            name && std::string_view(name).starts_with("assets/")) {
            // One such entry is enough: with "assets/ui/a.png" and "b.txt" in the archive,
            // ui/a.png is found and b.txt, looked up as "assets/b.txt", is not.
            prefix = "assets/";
            break;
        }
    std::error_code ec;
    auto stamp = fs::last_write_time(archive, ec);
    return std::make_shared<ZipSource>(z, archive, zip, prefix, stamp);
}

#endif

}  // namespace engine
