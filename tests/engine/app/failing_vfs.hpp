// SPDX-License-Identifier: MIT
// A file system for SQLite that fails on demand: the default one underneath, made the default for as long as
// it lives, refusing reads or writes of every file with a given name as an I/O error (errno EIO), letting
// waits for a busy store pass at once, so that a wait of seconds runs out in no time, and running a step of
// the test's own when a file is opened (another program's doing at that very moment).
#pragma once
#include <sqlite3.h>

#include <functional>
#include <string>

namespace engine::testing {

class FailingVfs {
  public:
    FailingVfs();
    ~FailingVfs();  // every connection opened through it must be closed first
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    // Reads of `file_name` (a name without folder) at `offset` or beyond fail; -1: none do.
    void fail_reads(std::string file_name, sqlite3_int64 offset);
    // Every write of `file_name` fails.
    void fail_writes(std::string file_name);
    void heal();  // no file fails any more
    // `then` runs once, the first time a file whose name (without folder) starts with `prefix` is opened.
    void on_open(std::string prefix, std::function<void()> then);

    int failures() const { return failures_; }  // calls refused so far
    int waits() const { return waits_; }        // waits that passed at once

  private:
    struct File;
    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags);
    static int read(sqlite3_file* file, void* buf, int amount, sqlite3_int64 offset);
    static int write(sqlite3_file* file, const void* buf, int amount, sqlite3_int64 offset);
    static int sleep(sqlite3_vfs* vfs, int microseconds);
    static int last_error(sqlite3_vfs* vfs, int size, char* text);

    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    sqlite3_vfs* real_ = nullptr;
    std::string read_file_, write_file_, open_prefix_;
    std::function<void()> on_open_;
    sqlite3_int64 read_from_ = -1;
    int failures_ = 0;
    int waits_ = 0;
};

}  // namespace engine::testing
