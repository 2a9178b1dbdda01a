#include "engine/app/prefs_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"

namespace engine::prefs_store {
namespace {

namespace fs = std::filesystem;

enum class Fault { none, damaged, surroundings, busy };

struct Verdict {
    Fault fault = Fault::none;
    std::string why;
};

// One stored row as it was read, whatever its types.
struct Row {
    std::string key;
    sqlite3_int64 kind = 0;
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;  // text or blob
};

bool valid_int(const Row& r) {
    return r.kind == 0 && r.type == SQLITE_INTEGER && r.i >= INT32_MIN && r.i <= INT32_MAX;
}

// "No space left" reads "no space left" inside a sentence; "I/O error" and "EIO" stay as they are.
std::string lower_first(std::string s) {
    if (s.size() >= 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'a' && s[1] <= 'z')
        s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

std::string os_cause(int err) {
    if (err == ENOSPC || err == EDQUOT) return "no space left on the device";
    return lower_first(std::strerror(err));
}

int exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
}

// What a failing call says about the file: its own fault, or that of what is around it.
Fault classify(int rc, bool file_writable) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_DONE:
        case SQLITE_ROW:
            return Fault::none;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fault::busy;
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_NOMEM:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
        case SQLITE_PROTOCOL:
            return Fault::surroundings;
        case SQLITE_READONLY:
            // Plain "read-only" on a file this process may write is the file's own format saying so; the
            // other kinds (a read-only folder, a lock that cannot be taken) are the surroundings.
            return rc == SQLITE_READONLY && file_writable ? Fault::damaged : Fault::surroundings;
        default:  // corrupt, not a database, a schema or constraint that refuses the write
            return Fault::damaged;
    }
}

// The kind a value of a table without a kind column was written as, from the value itself.
constexpr const char* kind_of_value_sql =
    "CASE typeof(value) WHEN 'integer' THEN 0 WHEN 'real' THEN 1 ELSE 2 END";

// The rows that can still be read, up to the first one that cannot. `read_error`, when given, says why the
// table could not be read to its end (a table that is not there at all reads as empty).
std::vector<Row> read_rows(sqlite3* db, std::string* read_error = nullptr) {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    auto failed = [&](int rc) {
        if (read_error && (rc & 0xff) != SQLITE_ERROR) *read_error = cause(db, sqlite3_extended_errcode(db));
    };
    // A table of an older or foreign layout may lack the kind column: its values still count.
    bool has_kind = true;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info('prefs') WHERE name = 'kind'", -1, &st,
                           nullptr) == SQLITE_OK)
        has_kind = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    st = nullptr;
    const std::string select =
        std::string("SELECT key, ") + (has_kind ? "kind" : kind_of_value_sql) + ", value FROM prefs";
    if (int rc = sqlite3_prepare_v2(db, select.c_str(), -1, &st, nullptr); rc != SQLITE_OK) {
        failed(rc);
        sqlite3_finalize(st);
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* key = sqlite3_column_text(st, 0);
        if (!key) continue;
        Row r;
        r.key.assign(reinterpret_cast<const char*>(key), static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        r.kind = sqlite3_column_int64(st, 1);
        r.type = sqlite3_column_type(st, 2);
        if (r.type == SQLITE_INTEGER) r.i = sqlite3_column_int64(st, 2);
        if (r.type == SQLITE_FLOAT) r.d = sqlite3_column_double(st, 2);
        if (r.type == SQLITE_TEXT || r.type == SQLITE_BLOB) {
            const void* p = r.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, 2))
                                                  : sqlite3_column_blob(st, 2);
            if (p)
                r.bytes.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, 2)));
        }
        // A column that turned numbers into text still holds them readably.
        if (r.type == SQLITE_TEXT && (r.kind == 0 || r.kind == 1) && !r.bytes.empty()) {
            errno = 0;
            char* end = nullptr;
            if (r.kind == 0) {
                long long v = std::strtoll(r.bytes.c_str(), &end, 10);
                if (errno == 0 && *end == 0) r = Row{r.key, r.kind, SQLITE_INTEGER, v, 0, {}};
            } else {
                double v = std::strtod(r.bytes.c_str(), &end);
                if (errno == 0 && *end == 0) r = Row{r.key, r.kind, SQLITE_FLOAT, 0, v, {}};
            }
        }
        // And one that turned them into reals holds an int as a whole real.
        if (r.type == SQLITE_FLOAT && r.kind == 0 && r.d >= INT32_MIN && r.d <= INT32_MAX &&
            r.d == std::trunc(r.d))
            r = Row{r.key, r.kind, SQLITE_INTEGER, static_cast<sqlite3_int64>(r.d), 0, {}};
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) failed(rc);
    sqlite3_finalize(st);
    // One row a key (a table that lost its key may hold several): the highest valid int wins, else the first.
    std::vector<Row> out;
    for (Row& r : rows) {
        auto same = std::find_if(out.begin(), out.end(), [&](const Row& o) { return o.key == r.key; });
        if (same == out.end())
            out.push_back(std::move(r));
        else if (valid_int(r) && (!valid_int(*same) || r.i > same->i))
            *same = std::move(r);
    }
    // The best result goes first, so that a store that runs out of room keeps it.
    std::stable_partition(out.begin(), out.end(), [](const Row& r) { return r.key == "res"; });
    return out;
}

// Writes `rows` into `db` (whose table exists) in one transaction.
int write_rows(sqlite3* db, const std::vector<Row>& rows, std::string& error) {
    int rc = exec(db, "BEGIN IMMEDIATE", &error);
    if (rc != SQLITE_OK) return rc;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, upsert_sql, -1, &st, nullptr);
    for (const Row& r : rows) {
        if (rc != SQLITE_OK) break;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 2, r.kind);
        switch (r.type) {
            case SQLITE_INTEGER:
                sqlite3_bind_int64(st, 3, r.i);
                break;
            case SQLITE_FLOAT:
                sqlite3_bind_double(st, 3, r.d);
                break;
            case SQLITE_TEXT:
                sqlite3_bind_text(st, 3, r.bytes.data(), static_cast<int>(r.bytes.size()), SQLITE_STATIC);
                break;
            case SQLITE_BLOB:
                sqlite3_bind_blob(st, 3, r.bytes.data(), static_cast<int>(r.bytes.size()), SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_null(st, 3);
        }
        rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    if (rc != SQLITE_OK) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (rc == SQLITE_OK) rc = exec(db, "COMMIT", &error);
    if (rc != SQLITE_OK) exec(db, "ROLLBACK");
    return rc;
}

// The table as this program makes it: key the primary key, value without a type that would convert it.
std::string layout_fault(sqlite3* db, bool& has_table) {
    sqlite3_stmt* st = nullptr;
    has_table = false;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs')", -1, &st, nullptr) !=
        SQLITE_OK) {
        std::string e = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return e;
    }
    std::vector<std::string> names;
    bool key_is_pk = false, value_untyped = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const unsigned char* t = sqlite3_column_text(st, 1);
        std::string type = t ? reinterpret_cast<const char*>(t) : "";
        if (name == "key") key_is_pk = sqlite3_column_int(st, 2) == 1;
        if (name == "value") value_untyped = type.empty() || type == "BLOB";
        names.push_back(std::move(name));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
    has_table = !names.empty();
    if (!has_table) return {};
    if (names != std::vector<std::string>{"key", "kind", "value"}) return "unexpected table layout";
    if (!key_is_pk) return "the table has lost its primary key";
    if (!value_untyped) return "unexpected table layout: the value column converts what is stored";
    return {};
}

// Every existing key updated (an int raised by one) and a new key inserted, then undone: a trigger or a
// constraint that would refuse the game's writes shows here, at open. The journal is kept in memory for
// the check, so a sound store sees no write at all.
int probe_writes(sqlite3* db, std::string& error) {
    int rc = exec(db,
                  "INSERT INTO prefs (key, kind, value) SELECT key, kind, value FROM prefs WHERE true "
                  "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = CASE "
                  "WHEN excluded.kind = 0 AND typeof(excluded.value) = 'integer' "
                  "AND excluded.value < 2147483647 THEN excluded.value + 1 ELSE excluded.value END",
                  &error);
    if (rc == SQLITE_OK)
        rc = exec(db,
                  "INSERT INTO prefs (key, kind, value) VALUES (x'01' || 'probe', 0, 0) "
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                  &error);
    if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
    return rc;
}

// The integrity check reports a page it could not read among its findings, with the read's error code:
// that code, or SQLITE_OK when the finding is about the store's contents.
int unreadable_page(const std::string& finding) {
    constexpr std::string_view said = "unable to get the page. error code=";
    const size_t at = finding.find(said);
    return at == std::string::npos ? SQLITE_OK : std::atoi(finding.c_str() + at + said.size());
}

// The whole check of an open store. `file_writable`: this process may open the file for writing.
Verdict check(sqlite3* db, bool file_writable) {
    std::string error;
    auto verdict = [&](int rc, std::string why) {
        return Verdict{classify(rc, file_writable), std::move(why)};
    };
    bool in_transaction = false;
    if (file_writable) {
        // A store another process holds is waited for once, not at each step of the check.
        int rc = exec(db, "PRAGMA journal_mode = MEMORY");
        if (Verdict v = verdict(rc, {}); v.fault == Fault::busy) {
            rc = sqlite3_extended_errcode(db);
            return {Fault::busy, cause(db, rc)};
        }
        rc = exec(db, "BEGIN IMMEDIATE", &error);
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(db);
            Verdict v = verdict(rc, cause(db, rc));
            if (v.fault == Fault::busy) sqlite3_busy_timeout(db, 0);
            exec(db, "PRAGMA journal_mode = DELETE");
            sqlite3_busy_timeout(db, busy_timeout_ms);
            // Not a database at all, a header that cannot be read, or a format that refuses writes.
            if (v.fault == Fault::damaged && (rc & 0xff) == SQLITE_READONLY)
                v.why = "the store refuses writes: " + v.why;
            return v;
        }
        in_transaction = true;
    }
    auto finish = [&](Verdict v) {
        if (in_transaction) exec(db, "ROLLBACK");
        if (file_writable) exec(db, "PRAGMA journal_mode = DELETE");
        return v;
    };
    // The full check: a quick one passes an index that has lost rows, and writes through it go astray.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        rc = sqlite3_extended_errcode(db);
        std::string why = cause(db, rc);
        sqlite3_finalize(st);
        return finish(verdict(rc, why));
    }
    const unsigned char* said = sqlite3_column_text(st, 0);
    std::string ok = said ? reinterpret_cast<const char*>(said) : "";
    sqlite3_finalize(st);
    if (ok != "ok") {
        // A page the disk would not give is the disk's fault, not the store's.
        if (int page_rc = unreadable_page(ok);
            page_rc != SQLITE_OK && classify(page_rc, file_writable) != Fault::damaged)
            return finish(verdict(page_rc, cause(db, page_rc)));
        return finish({Fault::damaged, "integrity check: " + ok});
    }

    bool has_table = false;
    if (std::string fault = layout_fault(db, has_table); !fault.empty())
        return finish({Fault::damaged, fault});
    if (has_table && file_writable) {
        rc = probe_writes(db, error);
        if (rc != SQLITE_OK) {
            Verdict v = verdict(rc, cause(db, rc));
            if (v.fault == Fault::damaged) v.why = "the store refuses writes: " + error;
            return finish(v);
        }
    }
    finish({});
    if (!has_table) {
        if (!file_writable) return {Fault::surroundings, "the file is read-only"};
        // A new store: the one write an open makes.
        rc = exec(db, schema_sql, &error);
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(db);
            return verdict(rc, cause(db, rc));
        }
    }
    return {};
}

// The lock file beside the store: held while a process opens, checks and perhaps sets the store aside.
class OpenLock {
  public:
    explicit OpenLock(const fs::path& file) {
#ifndef __EMSCRIPTEN__
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd_ < 0) {
            error_ = os_cause(errno);
            return;
        }
        // Another opener holds it for milliseconds; one waiting on a busy store for its full wait at most.
        const auto give_up =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(6 * busy_timeout_ms);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error_ = os_cause(errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
            if (std::chrono::steady_clock::now() > give_up) {
                error_ = "another process keeps the store's lock";
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
#endif
        held_ = true;
    }
    ~OpenLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    OpenLock(const OpenLock&) = delete;
    OpenLock& operator=(const OpenLock&) = delete;
    bool held() const {
        return held_;
    }
    const std::string& error() const {
        return error_;
    }

  private:
    int fd_ = -1;
    bool held_ = false;
    std::string error_;
};

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
};
std::optional<FileId> file_id(const fs::path& file) {
    struct stat s {};
    if (::stat(file.c_str(), &s) != 0) return std::nullopt;
    return FileId{s.st_dev, s.st_ino};
}

sqlite3* open_connection(const fs::path& file, int flags, int& rc, int* sys_errno = nullptr) {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (sys_errno) *sys_errno = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busy_timeout_ms);
    return db;
}

// The rows of a store this process cannot write, when SQLite cannot read it where it is: a journal a crash
// left has to be rolled back first, a store kept in write-ahead mode needs its index file made. A private
// copy of the store and the file beside it can be, and read. Empty, with `error` set, when no copy can be
// made.
std::vector<Row> read_rows_of_copy(const fs::path& file, std::string& error) {
    constexpr std::uintmax_t most = 64u << 20;  // a store of the game's is a few pages
    std::error_code ec;
    if (fs::file_size(file, ec) > most || ec) return {};
    const fs::path base = fs::temp_directory_path(ec);
    std::string where = ((ec ? fs::path("/tmp") : base) / "prefs-copy-XXXXXX").string();
    if (!::mkdtemp(where.data())) {
        error = "no copy can be made: " + os_cause(errno);
        return {};
    }
    const fs::path copy = fs::path(where) / "prefs.sqlite";
    // The copies take the originals' modes: this process must be able to write them to roll back.
    constexpr auto mine = fs::perms::owner_read | fs::perms::owner_write;
    auto copied = [&](const fs::path& from, const fs::path& to) {
        return fs::copy_file(from, to, ec) && (fs::permissions(to, mine, ec), !ec);
    };
    bool made = copied(file, copy);
    for (const char* side : {"-journal", "-wal"}) {
        fs::path from = file, to = copy;
        from += side;
        to += side;
        std::error_code missing;
        if (made && fs::is_regular_file(from, missing) && fs::file_size(from, missing) <= most)
            made = copied(from, to);
    }
    std::vector<Row> rows;
    if (made) {
        int rc = SQLITE_OK;
        if (sqlite3* db = open_connection(copy, SQLITE_OPEN_READWRITE, rc)) {
            error.clear();
            rows = read_rows(db, &error);
            sqlite3_close(db);
        }
    } else {
        error = "no copy can be made: " + os_cause(ec.value());
    }
    fs::remove_all(where, ec);
    return rows;
}

Opened in_memory(const std::vector<Row>& rows, std::string why) {
    Opened o = open_memory();
    std::string ignored;
    if (o.db) write_rows(o.db, rows, ignored);
    o.kept = false;
    o.not_kept = std::move(why);
    return o;
}

// A fresh store beside `file` holding `rows`, ready to be renamed into place. Empty path and `error` set
// when it cannot be made (a full disk).
fs::path make_fresh(const fs::path& file, const std::vector<Row>& rows, std::string& error) {
    fs::path fresh = file;
    fresh += ".fresh-" + std::to_string(::getpid());
    std::error_code ec;
    fs::remove(fresh, ec);
    fs::path journal = fresh;
    journal += "-journal";
    fs::remove(journal, ec);
    int rc = SQLITE_OK;
    sqlite3* db = open_connection(fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
    if (!db) {
        error = sqlite3_errstr(rc);
        return {};
    }
    rc = exec(db, schema_sql, &error);
    if (rc == SQLITE_OK) rc = write_rows(db, rows, error);
    if (rc != SQLITE_OK) error = cause(db, sqlite3_extended_errcode(db));
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        fs::remove(fresh, ec);
        fs::remove(journal, ec);
        return {};
    }
    return fresh;
}

// A fresh store is made only under the lock: one found while holding it is what a process killed while
// setting a store aside left behind.
void remove_left_fresh(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".fresh-";
    std::error_code ec;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix)) left.push_back(it->path());
    for (const fs::path& p : left) fs::remove(p, ec);
}

// Puts `fresh` in the place of the damaged `file` (the very file that was checked: `checked`) and keeps the
// damaged one, with its journal, under a name that says when. Empty when the swap could not be made.
fs::path swap_in(const fs::path& file, const FileId& checked, const fs::path& fresh, std::string& error) {
    if (file_id(file) != checked) {
        error = "the file changed while it was checked";
        return {};
    }
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const std::string base = file.filename().string() + ".damaged-" + std::to_string(now.count());
    fs::path aside = file.parent_path() / base;
    bool linked = false;
    for (int n = 1;; ++n) {
        // A second name for the damaged file first, so that the store's own name is never missing.
        if (::link(file.c_str(), aside.c_str()) == 0) {
            linked = true;
            break;
        }
        if (errno != EEXIST) break;
        aside = file.parent_path() / (base + "-" + std::to_string(n));
    }
    if (!linked) {
        std::error_code ec;
        for (int n = 1; fs::exists(aside, ec); ++n)
            aside = file.parent_path() / (base + "-" + std::to_string(n));
        if (::rename(file.c_str(), aside.c_str()) != 0) {
            error = os_cause(errno);
            return {};
        }
    }
    if (::rename(fresh.c_str(), file.c_str()) != 0) {
        error = os_cause(errno);
        if (!linked) ::rename(aside.c_str(), file.c_str());
        return {};
    }
    for (const char* extra : {"-journal", "-wal", "-shm"}) {
        fs::path side = file;
        side += extra;
        fs::path to = aside;
        to += extra;
        std::error_code ignore;
        if (fs::exists(side, ignore)) fs::rename(side, to, ignore);
    }
    if (int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return aside;
}

std::string values_said(const std::vector<Row>& rows) {
    if (rows.empty()) return "no value could be read";
    std::string s = std::to_string(rows.size()) + (rows.size() == 1 ? " value" : " values") + " carried";
    if (valid_int(rows.front()) && rows.front().key == "res")
        s += " (best result " + std::to_string(rows.front().i) + ")";
    return s;
}

// Why the folder `dir` could not be made: a file where the folder or one above it should be is named.
std::string why_not_made(const fs::path& dir, int err) {
    std::error_code ec;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        const fs::file_status st = fs::status(p, ec);
        if (fs::exists(st)) {
            if (!fs::is_directory(st)) return "'" + p.string() + "' is a file, not a folder";
            break;
        }
        if (p == p.parent_path()) break;
    }
    return os_cause(err ? err : ENOENT);
}

// Opens and checks `file` once. `lock`: whether this process may set a damaged store aside.
Opened open_file(const fs::path& file, const OpenLock& lock, bool may_set_aside, int made_errno = 0) {
    const std::string where = "Prefs file '" + file.string() + "'";
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    // Not opened at all: reading a pipe waits for a writer, and a device is no place for a store.
    if (const fs::file_status st = fs::status(file, ec);
        exists && !fs::is_regular_file(st) && !fs::is_directory(st)) {
        const std::string why = std::string("it is ") +
                                (fs::is_fifo(st)     ? "a pipe"
                                 : fs::is_socket(st) ? "a socket"
                                                     : "a device") +
                                ", not a file";
        Log::error(where + " cannot be used (" + why +
                   "); keeping preferences in memory for this run: results are shown but not kept");
        return in_memory({}, why);
    }
    bool writable = true;
    std::string unwritable;
    if (exists) {
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            writable = false;
            unwritable = os_cause(errno);
        } else {
            ::close(fd);
        }
    }
    int rc = SQLITE_OK, sys_errno = 0;
    sqlite3* db = open_connection(
        file, writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY, rc, &sys_errno);
    if (!db) {
        std::string why = exists && !writable ? unwritable
                          : sys_errno         ? os_cause(sys_errno)
                                              : sqlite3_errstr(rc);
        if (!exists) {
            // The folder refused a new file, or the file is a link to where none can be made.
            std::error_code ignored;
            if (fs::is_symlink(fs::symlink_status(file, ignored)))
                why = "it is a link to '" + fs::read_symlink(file, ignored).string() +
                      "', which cannot be made: " + why;
            else
                why = fs::is_directory(file.parent_path(), ignored)
                          ? "the data folder cannot be written (" + why + ")"
                          : "the data folder cannot be made: " + why_not_made(file.parent_path(), made_errno);
        }
        Log::error(where + " cannot be used (" + why +
                   "); keeping preferences in memory for this run: results are shown but not kept");
        return in_memory({}, why);
    }
    const std::optional<FileId> checked = file_id(file);
    Verdict v = check(db, writable);
    if (v.fault == Fault::none) {
        if (!writable)
            v = {Fault::surroundings, unwritable};
        else
            return {db, true, {}};
    }
    if (v.fault == Fault::busy) {
        // Held by another process past the wait: not damaged as far as anyone can tell. Its writes wait again
        // and say so if they cannot be made.
        Log::warning(where + " is held by another process; opened without its check");
        return {db, true, {}, true};
    }
    std::string read_error;
    std::vector<Row> rows = read_rows(db, &read_error);
    sqlite3_close(db);
    if (v.fault == Fault::surroundings) {
        if (!writable) v.why = unwritable;
        if (!read_error.empty()) {
            std::string copy_error = read_error;
            std::vector<Row> copied = read_rows_of_copy(file, copy_error);
            if (copy_error.empty()) {
                rows = std::move(copied);
                read_error.clear();
            }
        }
        Log::error(where + " cannot be written (" + v.why + "); " +
                   (read_error.empty() ? std::string("its values are read")
                                       : "its values cannot be read either (" + read_error + ")") +
                   ", and results of this run are shown but not kept");
        return in_memory(rows, v.why);
    }
    // Damaged: set aside only under the lock, and only once the fresh store with the old values is made.
    if (!may_set_aside || !lock.held() || !checked) {
        std::string why = "the store is damaged (" + v.why + ") and cannot be replaced" +
                          (lock.error().empty() ? std::string() : ": " + lock.error());
        Log::error(where + ": " + why + "; " + values_said(rows) +
                   " into memory; results of this run are shown but not kept");
        return in_memory(rows, why);
    }
    std::string error;
    fs::path fresh = make_fresh(file, rows, error);
    fs::path aside;
    if (!fresh.empty()) {
        aside = swap_in(file, *checked, fresh, error);
        if (aside.empty()) fs::remove(fresh, ec);
    }
    if (aside.empty()) {
        std::string why = "the store is damaged (" + v.why + ") and no fresh one can be made: " + error;
        Log::error(where + ": " + why + "; " + values_said(rows) +
                   " into memory; results of this run are shown but not kept");
        return in_memory(rows, why);
    }
    Log::error(where + " is damaged (" + v.why + "); moved it to '" + aside.string() +
               "' and started a fresh one; " + values_said(rows));
    // The fresh store is checked like any other; it is not set aside again.
    return open_file(file, lock, false);
}

}  // namespace

std::string cause(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL) return "no space left on the device";
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "another process holds the store";
    if (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
        primary == SQLITE_PERM) {
        if (int err = db ? sqlite3_system_errno(db) : 0; err != 0) return os_cause(err);
    }
    if (db && (sqlite3_extended_errcode(db) == rc || sqlite3_errcode(db) == rc)) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

Opened open_memory() {
    int rc = SQLITE_OK;
    sqlite3* db = open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, rc);
    if (!db || exec(db, schema_sql) != SQLITE_OK) {
        Log::error(std::string("Prefs: cannot open an in-memory store: ") + sqlite3_errstr(rc));
        sqlite3_close(db);
        return {nullptr, false, "no store"};
    }
    return {db, true, {}};
}

Opened open(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path file = dir / "prefs.sqlite";
    fs::path lock_file = file;
    lock_file += ".lock";
    OpenLock lock(lock_file);
    if (lock.held()) remove_left_fresh(file);
    return open_file(file, lock, true, ec.value());
}

}  // namespace engine::prefs_store
