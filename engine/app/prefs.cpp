#include "engine/app/prefs.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/app/storage.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Values keep their type: a key written as an int reads back only as an int.
enum class Kind : int { int_value = 0, float_value = 1, string_value = 2 };

constexpr const char* schema_sql =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

struct PrefsState {
    sqlite3* db = nullptr;
    fs::path file;  // empty: in memory
};
PrefsState& state() {
    static PrefsState s;
    return s;
}

class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() {
        // A write whose transaction has ended is in the file: say so, for a data folder kept elsewhere.
        sqlite3* db = stmt_ ? sqlite3_db_handle(stmt_) : nullptr;
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        const bool wrote = file && *file && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(db);
        sqlite3_finalize(stmt_);
        if (wrote) Storage::committed();
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int i, std::string_view s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

bool exec(sqlite3* db, const char* sql, std::string* error = nullptr) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc == SQLITE_OK;
}

constexpr const char* upsert_sql =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// A file can look sound and still refuse every write (a table without its primary key, a trigger, a header
// that says read-only): the write is tried once and undone. A store we may not write (a read-only folder)
// or a full disk is no fault of the file.
std::string probe_write(sqlite3* db) {
    std::string error;
    if (!exec(db, "SAVEPOINT probe", &error)) return error;
    int rc = SQLITE_OK;
    {
        Statement st(db, upsert_sql);
        if (!st) {
            error = sqlite3_errmsg(db);
            rc = SQLITE_ERROR;
        } else {
            st.bind(1, "");
            sqlite3_bind_int(st.get(), 2, 0);
            sqlite3_bind_int(st.get(), 3, 0);
            rc = sqlite3_step(st.get());
            if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
        }
    }
    exec(db, "ROLLBACK TO probe");
    exec(db, "RELEASE probe");
    if (rc == SQLITE_DONE) return {};
    int primary = rc & 0xff;
    if (primary == SQLITE_FULL || primary == SQLITE_IOERR) return {};
    if (primary == SQLITE_READONLY) {
        const char* name = sqlite3_db_filename(db, "main");
        if (!name || !*name) return {};
        fs::path file(name);
        if (::access(name, W_OK) != 0 || ::access(file.parent_path().c_str(), W_OK) != 0) return {};
    }
    return "the store refuses writes: " + error;
}

// Empty when the database is sound and has our table (or no table yet); otherwise what is wrong. `in_use`
// tells a store that another process holds from a damaged one.
std::string check_sound(sqlite3* db) {
    std::string error;
    // The full check: a quick one passes an index that has lost rows, and writes through it go astray.
    Statement quick(db, "PRAGMA integrity_check(1)");
    if (!quick) return sqlite3_errmsg(db);
    int rc = sqlite3_step(quick.get());
    if (rc != SQLITE_ROW) return sqlite3_errmsg(db);
    const unsigned char* verdict = sqlite3_column_text(quick.get(), 0);
    std::string v = verdict ? reinterpret_cast<const char*>(verdict) : "";
    if (v != "ok") return "integrity check: " + v;

    Statement cols(db, "SELECT name FROM pragma_table_info('prefs')");
    if (!cols) return sqlite3_errmsg(db);
    std::vector<std::string> names;
    while ((rc = sqlite3_step(cols.get())) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(cols.get(), 0)));
    if (rc != SQLITE_DONE) return sqlite3_errmsg(db);
    if (!names.empty() && names != std::vector<std::string>{"key", "kind", "value"})
        return "unexpected table layout";
    if (!exec(db, schema_sql, &error)) return error;
    return probe_write(db);
}

std::string check(sqlite3* db, bool& in_use) {
    // The whole check holds the write lock, so two processes opening one store at once take turns
    // instead of finding each other's half-made file.
    std::string error;
    if (!exec(db, "BEGIN IMMEDIATE", &error)) {
        int rc = sqlite3_errcode(db) & 0xff;
        in_use = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        // A read-only store cannot take the lock but may still be read.
        if (rc != SQLITE_READONLY) return error;
        return check_sound(db);
    }
    error = check_sound(db);
    if (!exec(db, error.empty() ? "COMMIT" : "ROLLBACK", error.empty() ? &error : nullptr)) {
        in_use = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
    }
    return error;
}

// How long a process waits for another one's write; theirs are single small rows.
constexpr int busy_timeout_ms = 5000;

sqlite3* open_db(const std::string& name, std::string& error, bool* in_use = nullptr) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busy_timeout_ms);
    bool busy = false;
    error = check(db, busy);
    if (!error.empty()) {
        if (in_use) *in_use = busy;
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

sqlite3* open_memory() {
    std::string error;
    sqlite3* db = open_db(":memory:", error);
    if (!db) Log::error("Prefs: cannot open an in-memory store: " + error);
    return db;
}

// Moves the damaged file (and its journal) aside; the name says when, so nothing is overwritten.
bool set_aside(const fs::path& file, fs::path& moved_to) {
    auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string base = file.filename().string() + ".damaged-" + std::to_string(now.count());
    moved_to = file.parent_path() / base;
    for (int n = 1; fs::exists(moved_to); ++n)
        moved_to = file.parent_path() / (base + "-" + std::to_string(n));
    std::error_code ec;
    fs::rename(file, moved_to, ec);
    if (ec) return false;
    for (const char* extra : {"-journal", "-wal", "-shm"}) {
        fs::path side = file;
        side += extra;
        std::error_code ignore;
        if (fs::exists(side, ignore)) {
            fs::path to = moved_to;
            to += extra;
            fs::rename(side, to, ignore);
        }
    }
    return true;
}

sqlite3* db() {
    PrefsState& s = state();
    if (!s.db) s.db = open_memory();
    return s.db;
}

bool write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bind_value) {
    Statement st(db(), upsert_sql);
    if (!st) {
        Log::error("Prefs: cannot write '" + std::string(key) + "'");
        return false;
    }
    st.bind(1, key);
    sqlite3_bind_int(st.get(), 2, static_cast<int>(kind));
    bind_value(st.get());
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        Log::error("Prefs: cannot write '" + std::string(key) + "': " + sqlite3_errmsg(db()));
        return false;
    }
    return true;
}

// Runs `read` on the row of `key` when it holds a value of `kind`.
template <class F>
bool read(std::string_view key, Kind kind, F&& read_value) {
    Statement st(db(), "SELECT kind, value FROM prefs WHERE key = ?1");
    if (!st) return false;
    st.bind(1, key);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
    if (sqlite3_column_int(st.get(), 0) != static_cast<int>(kind)) return false;
    read_value(st.get());
    return true;
}

}  // namespace

bool Prefs::open(const fs::path& data_dir) {
    close();
    PrefsState& s = state();
    if (data_dir.empty()) {
        s.db = open_memory();
        return s.db != nullptr;
    }
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    fs::path file = data_dir / "prefs.sqlite";
    std::string error;
    bool in_use = false;
    s.db = open_db(file.string(), error, &in_use);
    if (!s.db) {
        fs::path moved;
        // A file that another process holds is not damaged, and setting it aside would lose its values.
        if (!in_use && fs::exists(file, ec) && set_aside(file, moved)) {
            Log::error("Prefs file '" + file.string() + "' is damaged (" + error + "); moved it to '" +
                       moved.string() + "' and started a fresh one");
            s.db = open_db(file.string(), error);
        }
        if (!s.db) {
            Log::error("Prefs file '" + file.string() + "' cannot be used (" + error +
                       "); keeping preferences in memory for this run");
            s.db = open_memory();
            return false;
        }
    }
    s.file = file;
    return true;
}

void Prefs::close() {
    PrefsState& s = state();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.file.clear();
}

bool Prefs::has_key(std::string_view key) {
    Statement st(db(), "SELECT 1 FROM prefs WHERE key = ?1");
    if (!st) return false;
    st.bind(1, key);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

int32_t Prefs::get_int(std::string_view key, int32_t fallback) {
    int32_t v = fallback;
    read(key, Kind::int_value,
         [&](sqlite3_stmt* st) { v = static_cast<int32_t>(sqlite3_column_int64(st, 1)); });
    return v;
}

void Prefs::set_int(std::string_view key, int32_t value) {
    write(key, Kind::int_value, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 3, value); });
    Trace::prefs(key, value);
}

std::optional<int32_t> Prefs::raise_int(std::string_view key, int32_t value, std::string* error) {
    // One statement, so one write transaction: another process cannot write between the comparison and
    // the write. A value of another type counts as lower.
    Statement st(db(),
                 "INSERT INTO prefs (key, kind, value) VALUES (?1, 0, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET kind = 0, value = excluded.value "
                 "WHERE NOT (prefs.kind = 0 AND prefs.value >= excluded.value) RETURNING value");
    auto failed = [&](const std::string& why) -> std::optional<int32_t> {
        Log::error("Prefs: cannot write '" + std::string(key) + "': " + why);
        if (error) *error = why;
        return std::nullopt;
    };
    if (!st) return failed(db() ? sqlite3_errmsg(db()) : "no store");
    st.bind(1, key);
    sqlite3_bind_int64(st.get(), 2, value);
    int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
        auto stored = static_cast<int32_t>(sqlite3_column_int64(st.get(), 0));
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return failed(sqlite3_errmsg(db()));
        Trace::prefs(key, stored);
        return stored;
    }
    if (rc != SQLITE_DONE) return failed(sqlite3_errmsg(db()));
    // Nothing written: what is stored is at least `value`.
    return get_int(key, value);
}

float Prefs::get_float(std::string_view key, float fallback) {
    float v = fallback;
    read(key, Kind::float_value,
         [&](sqlite3_stmt* st) { v = static_cast<float>(sqlite3_column_double(st, 1)); });
    return v;
}

void Prefs::set_float(std::string_view key, float value) {
    write(key, Kind::float_value, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); });
    Trace::prefs(key, value);
}

std::string Prefs::get_string(std::string_view key, std::string_view fallback) {
    std::string v(fallback);
    read(key, Kind::string_value, [&](sqlite3_stmt* st) {
        const unsigned char* text = sqlite3_column_text(st, 1);
        v = text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(st, 1))
                 : std::string();
    });
    return v;
}

void Prefs::set_string(std::string_view key, std::string_view value) {
    write(key, Kind::string_value, [&](sqlite3_stmt* st) {
        sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
    Trace::prefs(key, value);
}

void Prefs::delete_key(std::string_view key) {
    Statement st(db(), "DELETE FROM prefs WHERE key = ?1");
    if (!st) return;
    st.bind(1, key);
    if (sqlite3_step(st.get()) != SQLITE_DONE) Log::error("Prefs: cannot delete '" + std::string(key) + "'");
}

}  // namespace engine
