#include "engine/app/prefs.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "engine/app/prefs_store.hpp"
#include "engine/app/storage.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/trace.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Values keep their type: a key written as an int reads back only as an int.
enum class Kind : int { int_value = 0, float_value = 1, string_value = 2 };

using prefs_store::upsert_sql;

// A stored value as SQLite reads it out, so that the copy kept of it answers as the file would.
struct Value {
    int kind = 0;
    int type = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string text;
};

Value value_of(sqlite3_stmt* st, int kind_column, int value_column) {
    Value v;
    v.kind = sqlite3_column_int(st, kind_column);
    v.type = sqlite3_column_type(st, value_column);
    v.i = sqlite3_column_int64(st, value_column);
    v.d = sqlite3_column_double(st, value_column);
    if (const unsigned char* t = sqlite3_column_text(st, value_column))
        v.text.assign(reinterpret_cast<const char*>(t),
                      static_cast<size_t>(sqlite3_column_bytes(st, value_column)));
    return v;
}

bool busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Once another process has held the file past the whole wait, a read or write waits only this long for it:
// a read then answers from what is known, a write says it was not kept. The player is not kept waiting at
// every call for a lock that is not let go; a call that finds the file free again ends it.
constexpr int held_wait_ms = 100;

struct PrefsState {
    sqlite3* db = nullptr;
    bool kept = true;      // writes reach the file (or memory was asked for)
    std::string not_kept;  // why they do not
    // Keys this run changed while writes do not reach the file: their values in memory are not the file's.
    std::set<std::string, std::less<>> changed_in_memory;
    // What the file held when last read, with this run's writes: the answer while another process holds it.
    std::map<std::string, Value, std::less<>> known;
    bool held = false;  // the file was last found held by another process
    int wait_ms = -1;   // the busy wait the connection has now
    PrefsState() = default;
    PrefsState(const PrefsState&) = delete;
    PrefsState& operator=(const PrefsState&) = delete;
    // A context that ends with its store open closes it: every write is already committed, the handle is all
    // that is left.
    ~PrefsState() {
        if (db) sqlite3_close_v2(db);
    }
};
PrefsState& state() {
    return Context::current().get<PrefsState>();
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

sqlite3* db() {
    PrefsState& s = state();
    if (!s.db) s.db = prefs_store::open_memory().db;
    return s.db;
}

// How long the next call waits for another process.
int wait_ms() {
    return state().held ? held_wait_ms : prefs_store::busy_timeout_ms;
}

void wait_for_others(sqlite3* d, int ms) {
    PrefsState& s = state();
    if (!d || s.wait_ms == ms) return;
    sqlite3_busy_timeout(d, ms);
    s.wait_ms = ms;
}

// The file a message names, when the store is one.
std::string in_file(sqlite3* d) {
    const char* file = d ? sqlite3_db_filename(d, "main") : nullptr;
    return file && *file ? " in '" + std::string(file) + "'" : std::string();
}

// Why the last call on the store failed, in words; notes a store held by another process.
std::string failure(sqlite3* d) {
    const int rc = d ? sqlite3_extended_errcode(d) : SQLITE_CANTOPEN;
    if (busy(rc)) state().held = true;
    return d ? prefs_store::cause(d, rc) : "no store";
}

bool write(std::string_view key, const Value& v) {
    sqlite3* d = db();
    wait_for_others(d, wait_ms());
    Statement st(d, upsert_sql);
    if (!st) {
        Log::error("Prefs: cannot write '" + std::string(key) + "'" + in_file(d) + ": " + failure(d));
        return false;
    }
    st.bind(1, key);
    sqlite3_bind_int(st.get(), 2, v.kind);
    if (v.type == SQLITE_INTEGER)
        sqlite3_bind_int64(st.get(), 3, v.i);
    else if (v.type == SQLITE_FLOAT)
        sqlite3_bind_double(st.get(), 3, v.d);
    else
        st.bind(3, v.text);
    if (int rc = sqlite3_step(st.get()); rc != SQLITE_DONE) {
        Log::error("Prefs: cannot write '" + std::string(key) + "'" + in_file(d) + ": " + failure(d));
        return false;
    }
    PrefsState& s = state();
    s.held = false;
    s.known.insert_or_assign(std::string(key), v);
    // A setting the file cannot take lasts this run only: said once a key, as the open said it for results.
    if (!s.kept && s.changed_in_memory.emplace(key).second)
        Log::error("Prefs: '" + std::string(key) + "' is set for this run only, not kept: " + s.not_kept);
    return true;
}

// A value changed: traced, marked when only memory holds it because the file cannot be written.
void traced(std::string_view key, const nlohmann::ordered_json& value) {
    if (!Trace::enabled()) return;
    nlohmann::ordered_json f;
    f["key"] = key;
    f["value"] = value;
    if (!state().kept) f["kept"] = false;
    Trace::emit("prefs", f);
}

// The value under `key`: the file's, or while another process holds the file, the one last known.
std::optional<Value> lookup(std::string_view key) {
    PrefsState& s = state();
    sqlite3* d = db();
    if (!d) return std::nullopt;
    wait_for_others(d, wait_ms());
    Statement st(d, "SELECT kind, value FROM prefs WHERE key = ?1");
    int rc = sqlite3_errcode(d);
    if (st) {
        st.bind(1, key);
        rc = sqlite3_step(st.get());
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            s.held = false;
            if (rc == SQLITE_DONE) {
                if (auto it = s.known.find(key); it != s.known.end()) s.known.erase(it);
                return std::nullopt;
            }
            Value v = value_of(st.get(), 0, 1);
            s.known.insert_or_assign(std::string(key), v);
            return v;
        }
    }
    if (!busy(rc)) return std::nullopt;
    s.held = true;
    auto it = s.known.find(key);
    return it == s.known.end() ? std::nullopt : std::optional<Value>(it->second);
}

// The value under `key` when it is of `kind`.
std::optional<Value> read(std::string_view key, Kind kind) {
    std::optional<Value> v = lookup(key);
    if (v && v->kind != static_cast<int>(kind)) v.reset();
    return v;
}

// Everything the file holds, read once at open, so that a process holding the file later finds it known.
void learn_all() {
    PrefsState& s = state();
    s.known.clear();
    sqlite3* d = s.db;
    if (!d) return;
    wait_for_others(d, wait_ms());
    // The game keeps a handful of keys; a store swollen by something else is not copied whole.
    Statement st(d, "SELECT key, kind, value FROM prefs WHERE length(value) <= 4096 LIMIT 1024");
    int rc = sqlite3_errcode(d);
    if (st) {
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            if (const unsigned char* k = sqlite3_column_text(st.get(), 0))
                s.known.insert_or_assign(reinterpret_cast<const char*>(k), value_of(st.get(), 1, 2));
    }
    if (busy(rc)) {
        s.held = true;
        s.known.clear();
        Log::error("Prefs file '" + std::string(sqlite3_db_filename(d, "main")) +
                   "' is held by another process and its values cannot be read now: the game starts from "
                   "the defaults, and a best shown may be lower than the one stored");
    }
}

}  // namespace

bool Prefs::open(const fs::path& data_dir) {
    close();
    PrefsState& s = state();
    prefs_store::Opened o = data_dir.empty() ? prefs_store::open_memory() : prefs_store::open(data_dir);
    s.db = o.db;
    s.kept = o.kept;
    s.not_kept = o.not_kept;
    s.changed_in_memory.clear();
    s.held = o.held;
    s.wait_ms = -1;
    learn_all();
    return s.db && s.kept;
}

void Prefs::close() {
    PrefsState& s = state();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.kept = true;
    s.not_kept.clear();
    s.changed_in_memory.clear();
    s.known.clear();
    s.held = false;
    s.wait_ms = -1;
}

bool Prefs::has_key(std::string_view key) {
    return lookup(key).has_value();
}

int32_t Prefs::get_int(std::string_view key, int32_t fallback) {
    // Only a whole number that fits is an int; anything else an edited or damaged store holds is not.
    std::optional<Value> v = read(key, Kind::int_value);
    return v && v->type == SQLITE_INTEGER && v->i >= INT32_MIN && v->i <= INT32_MAX
               ? static_cast<int32_t>(v->i)
               : fallback;
}

void Prefs::set_int(std::string_view key, int32_t value) {
    if (write(
            key,
            Value{static_cast<int>(Kind::int_value), SQLITE_INTEGER, value, static_cast<double>(value), {}}))
        traced(key, value);
}

std::optional<int32_t> Prefs::raise_int(std::string_view key, int32_t value, std::string* error) {
    PrefsState& s = state();
    sqlite3* d = db();
    wait_for_others(d, wait_ms());
    // One statement, so one write transaction: another process cannot write between the comparison and
    // the write. Anything but a whole number of the int kind that fits 32 bits counts as lower.
    Statement st(d,
                 "INSERT INTO prefs (key, kind, value) VALUES (?1, 0, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET kind = 0, value = excluded.value "
                 "WHERE NOT (prefs.kind = 0 AND typeof(prefs.value) = 'integer' "
                 "AND prefs.value BETWEEN -2147483648 AND 2147483647 AND prefs.value >= excluded.value) "
                 "RETURNING value");
    auto failed = [&](const std::string& why) -> std::optional<int32_t> {
        // A store the open found unwritable has said why once already.
        if (s.kept) Log::error("Prefs: cannot write '" + std::string(key) + "'" + in_file(d) + ": " + why);
        if (error) *error = why;
        return std::nullopt;
    };
    auto sql_failed = [&]() -> std::optional<int32_t> {
        if (!s.kept) return failed(s.not_kept);
        const bool held = d && busy(sqlite3_extended_errcode(d));
        std::string why = failure(d);
        // Held by another process, which only ever raises it: a value known to be at least this one is
        // stored already, so nothing is lost.
        if (auto it = s.known.find(key); held && it != s.known.end()) {
            const Value& v = it->second;
            if (v.kind == 0 && v.type == SQLITE_INTEGER && v.i >= value && v.i <= INT32_MAX)
                return static_cast<int32_t>(v.i);
        }
        return failed(why);
    };
    if (!st) return sql_failed();
    st.bind(1, key);
    sqlite3_bind_int64(st.get(), 2, value);
    int rc = sqlite3_step(st.get());
    std::optional<int32_t> stored;
    if (rc == SQLITE_ROW) {
        stored = static_cast<int32_t>(sqlite3_column_int64(st.get(), 0));
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) return sql_failed();
    s.held = false;
    if (stored)
        s.known.insert_or_assign(std::string(key), Value{0, SQLITE_INTEGER, *stored, double(*stored), {}});
    // Raised in memory only: shown for this run, but not kept. Not raised, and not changed earlier in the
    // run: what is shown is what the file holds, so nothing was lost.
    if (!s.kept) {
        if (!stored && !s.changed_in_memory.contains(key)) return get_int(key, value);
        s.changed_in_memory.emplace(key);
        if (stored) traced(key, *stored);
        return failed(s.not_kept);
    }
    if (stored) {
        traced(key, *stored);
        return stored;
    }
    // Nothing written: what is stored is at least `value`.
    return get_int(key, value);
}

float Prefs::get_float(std::string_view key, float fallback) {
    std::optional<Value> v = read(key, Kind::float_value);
    return v ? static_cast<float>(v->d) : fallback;
}

void Prefs::set_float(std::string_view key, float value) {
    if (write(key, Value{static_cast<int>(Kind::float_value), SQLITE_FLOAT, 0, value, {}}))
        traced(key, value);
}

std::string Prefs::get_string(std::string_view key, std::string_view fallback) {
    std::optional<Value> v = read(key, Kind::string_value);
    return v ? v->text : std::string(fallback);
}

void Prefs::set_string(std::string_view key, std::string_view value) {
    if (write(key, Value{static_cast<int>(Kind::string_value), SQLITE_TEXT, 0, 0, std::string(value)}))
        traced(key, value);
}

void Prefs::delete_key(std::string_view key) {
    sqlite3* d = db();
    wait_for_others(d, wait_ms());
    Statement st(d, "DELETE FROM prefs WHERE key = ?1");
    if (st) {
        st.bind(1, key);
        if (sqlite3_step(st.get()) == SQLITE_DONE) {
            state().held = false;
            if (auto it = state().known.find(key); it != state().known.end()) state().known.erase(it);
            return;
        }
    }
    Log::error("Prefs: cannot delete '" + std::string(key) + "'" + in_file(d) + ": " + failure(d));
}

}  // namespace engine
