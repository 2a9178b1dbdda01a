// SPDX-License-Identifier: MIT
#include "tests/engine/app/failing_vfs.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace engine::testing {

// The wrapper SQLite allocates for each open file: ours in front, the default one's file right behind it.
struct FailingVfs::File {
    // Must stay the first member: SQLite hands back a pointer to this base, and the callbacks cast
    // it to the whole File.
    sqlite3_file base;
    FailingVfs* owner;
    std::string_view name;  // without folder; SQLite keeps the full name alive while the file is open
    // The default file system's own file object starts right after this struct, in the extra room
    // asked for through szOsFile.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

namespace {

// "/tmp/a/game.db-wal" gives "game.db-wal", a name without a slash is returned whole, and null
// gives an empty view. The result points into the caller's string.
std::string_view base_name(const char* path) {
    std::string_view p = path ? path : "";
    const size_t slash = p.rfind('/');
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

}  // namespace

// Starts from a copy of the default file system and replaces its entries, so what is not replaced
// keeps the default's values.
FailingVfs::FailingVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("SQLite has no default file system");
    vfs_ = *real_;
    // Version 2 covers the methods up to xCurrentTimeInt64, so SQLite does not use the later
    // system-call entries copied from the default.
    vfs_.iVersion = 2;
    // SQLite allocates this many bytes per file. If File took 40 and the default's file 120, it
    // would be 160, with the default's part starting at byte 40.
    vfs_.szOsFile = static_cast<int>(sizeof(FailingVfs::File)) + real_->szOsFile;
    vfs_.zName = "mobgates_failing";
    // The callbacks are plain functions and find this object through the pointer, so the object
    // must stay at its address while registered.
    vfs_.pAppData = this;
    vfs_.xOpen = &FailingVfs::open;
    vfs_.xSleep = &FailingVfs::sleep;
    vfs_.xGetLastError = &FailingVfs::last_error;
    // Each call made on the default file system with its own object.
    vfs_.xDelete = [](sqlite3_vfs* v, const char* n, int s) {
        auto* real = static_cast<FailingVfs*>(v->pAppData)->real_;
        return real->xDelete(real, n, s);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* n, int f, int* out) {
        auto* real = static_cast<FailingVfs*>(v->pAppData)->real_;
        return real->xAccess(real, n, f, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* n, int size, char* out) {
        auto* real = static_cast<FailingVfs*>(v->pAppData)->real_;
        return real->xFullPathname(real, n, size, out);
    };
    vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) {
        auto* real = static_cast<FailingVfs*>(v->pAppData)->real_;
        return real->xRandomness(real, n, out);
    };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) {
        auto* real = static_cast<FailingVfs*>(v->pAppData)->real_;
        return real->xCurrentTime(real, out);
    };
    vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
        auto* real = static_cast<FailingVfs*>(v->pAppData)->real_;
        // The default may be a version 1 file system without this method, hence the test for null.
        return real->xCurrentTimeInt64 ? real->xCurrentTimeInt64(real, out) : SQLITE_ERROR;
    };

    // Version 1 of the file methods: no shared memory and no memory mapping, so every read is a read.
    methods_.iVersion = 1;
    methods_.xClose = [](sqlite3_file* f) {
        auto* file = reinterpret_cast<FailingVfs::File*>(f);
        return file->real()->pMethods->xClose(file->real());
    };
    methods_.xRead = &FailingVfs::read;
    methods_.xWrite = &FailingVfs::write;
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xTruncate(real, size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xSync(real, flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xFileSize(real, size);
    };
    methods_.xLock = [](sqlite3_file* f, int level) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xLock(real, level);
    };
    methods_.xUnlock = [](sqlite3_file* f, int level) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xUnlock(real, level);
    };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xCheckReservedLock(real, out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xFileControl(real, op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xSectorSize(real);
    };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
        auto* real = reinterpret_cast<FailingVfs::File*>(f)->real();
        return real->pMethods->xDeviceCharacteristics(real);
    };

    // The 1 makes this the default, so databases opened without naming a file system pass through
    // it.
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("cannot register the test VFS");
}

// Gives the default place back to the file system found at construction. Databases opened through
// this one must be closed first, since their files point to the method table and the owner held
// here.
FailingVfs::~FailingVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
}

// Fails reads of the named file that reach past the offset. An offset of 0 fails each read that
// asks for bytes, and a negative one turns the fault off. The name is compared without its folder.
void FailingVfs::fail_reads(std::string file_name, sqlite3_int64 offset) {
    read_file_ = std::move(file_name);
    read_from_ = offset;
}

// Fails each write to the named file, wherever in the file it goes. An empty name means no fault.
void FailingVfs::fail_writes(std::string file_name) {
    write_file_ = std::move(file_name);
}

// Runs the function once, just before the next file whose name starts with the prefix is opened.
void FailingVfs::on_open(std::string prefix, std::function<void()> then) {
    open_prefix_ = std::move(prefix);
    on_open_ = std::move(then);
}

// Ends both faults but keeps the count of failures and an open hook that has not run yet.
void FailingVfs::heal() {
    read_file_.clear();
    write_file_.clear();
    read_from_ = -1;
}

int FailingVfs::open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* out_flags) {
    auto* self = static_cast<FailingVfs*>(vfs->pAppData);
    auto* file = reinterpret_cast<FailingVfs::File*>(f);
    // SQLite calls xClose whenever this is set, even after a failed open, so it stays null until
    // the real file is known to be open.
    file->base.pMethods = nullptr;
    file->owner = self;
    file->name = base_name(name);
    // The hook is taken out before it runs, so files opened by the hook itself do not start it
    // again.
    if (self->on_open_ && file->name.starts_with(self->open_prefix_))
        std::exchange(self->on_open_, nullptr)();
    const int rc = self->real_->xOpen(self->real_, name, file->real(), flags, out_flags);
    // Closed through our methods only when the default file system opened its file.
    if (file->real()->pMethods) file->base.pMethods = &self->methods_;
    return rc;
}

int FailingVfs::read(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    auto* file = reinterpret_cast<FailingVfs::File*>(f);
    FailingVfs& self = *file->owner;
    // With an offset of 4096, a read of 4096 bytes at 0 ends exactly there and passes, while one
    // of 200 bytes at 4000 ends at 4200 and fails.
    if (self.read_from_ >= 0 && file->name == self.read_file_ && offset + amount > self.read_from_) {
        ++self.failures_;
        return SQLITE_IOERR_READ;
    }
    return file->real()->pMethods->xRead(file->real(), buf, amount, offset);
}

int FailingVfs::write(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    auto* file = reinterpret_cast<FailingVfs::File*>(f);
    FailingVfs& self = *file->owner;
    if (!self.write_file_.empty() && file->name == self.write_file_) {
        ++self.failures_;
        return SQLITE_IOERR_WRITE;
    }
    return file->real()->pMethods->xWrite(file->real(), buf, amount, offset);
}

// Only counts the wait and reports the full time as slept, so SQLite's retries on a busy database
// take no real time.
int FailingVfs::sleep(sqlite3_vfs* vfs, int microseconds) {
    ++static_cast<FailingVfs*>(vfs->pAppData)->waits_;
    return microseconds;
}

int FailingVfs::last_error(sqlite3_vfs* vfs, int size, char* text) {
    auto* self = static_cast<FailingVfs*>(vfs->pAppData);
    // The failure count survives heal(), so a fault must also still be set. After healing, the
    // answer comes from the default file system again, or is 0 if it has no such method.
    if (self->failures_ > 0 && (self->read_from_ >= 0 || !self->write_file_.empty())) return EIO;
    return self->real_->xGetLastError ? self->real_->xGetLastError(self->real_, size, text) : 0;
}

}  // namespace engine::testing
