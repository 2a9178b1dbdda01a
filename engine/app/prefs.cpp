#include "engine/app/prefs.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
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

struct PrefsState {
    sqlite3* db = nullptr;
    bool kept = true;      // writes reach the file (or memory was asked for)
    std::string not_kept;  // why they do not
    // Keys this run changed while writes do not reach the file: their values in memory are not the file's.
    std::set<std::string, std::less<>> changed_in_memory;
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

bool write(std::string_view key, Kind kind, const std::function<void(sqlite3_stmt*)>& bind_value) {
    Statement st(db(), upsert_sql);
    if (!st) {
        Log::error("Prefs: cannot write '" + std::string(key) + "'");
        return false;
    }
    st.bind(1, key);
    sqlite3_bind_int(st.get(), 2, static_cast<int>(kind));
    bind_value(st.get());
    if (int rc = sqlite3_step(st.get()); rc != SQLITE_DONE) {
        Log::error("Prefs: cannot write '" + std::string(key) +
                   "': " + prefs_store::cause(db(), sqlite3_extended_errcode(db())));
        return false;
    }
    // A setting the file cannot take lasts this run only: said once a key, as the open said it for results.
    if (PrefsState& s = state(); !s.kept && s.changed_in_memory.emplace(key).second)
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
    prefs_store::Opened o = data_dir.empty() ? prefs_store::open_memory() : prefs_store::open(data_dir);
    s.db = o.db;
    s.kept = o.kept;
    s.not_kept = o.not_kept;
    s.changed_in_memory.clear();
    return s.db && s.kept;
}

void Prefs::close() {
    PrefsState& s = state();
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.kept = true;
    s.not_kept.clear();
    s.changed_in_memory.clear();
}

bool Prefs::has_key(std::string_view key) {
    Statement st(db(), "SELECT 1 FROM prefs WHERE key = ?1");
    if (!st) return false;
    st.bind(1, key);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

int32_t Prefs::get_int(std::string_view key, int32_t fallback) {
    int32_t v = fallback;
    // Only a whole number that fits is an int; anything else an edited or damaged store holds is not.
    read(key, Kind::int_value, [&](sqlite3_stmt* st) {
        const sqlite3_int64 stored = sqlite3_column_int64(st, 1);
        if (sqlite3_column_type(st, 1) == SQLITE_INTEGER && stored >= INT32_MIN && stored <= INT32_MAX)
            v = static_cast<int32_t>(stored);
    });
    return v;
}

void Prefs::set_int(std::string_view key, int32_t value) {
    if (write(key, Kind::int_value, [&](sqlite3_stmt* st) { sqlite3_bind_int64(st, 3, value); }))
        traced(key, value);
}

std::optional<int32_t> Prefs::raise_int(std::string_view key, int32_t value, std::string* error) {
    // One statement, so one write transaction: another process cannot write between the comparison and
    // the write. Anything but a whole number of the int kind that fits 32 bits counts as lower.
    Statement st(db(),
                 "INSERT INTO prefs (key, kind, value) VALUES (?1, 0, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET kind = 0, value = excluded.value "
                 "WHERE NOT (prefs.kind = 0 AND typeof(prefs.value) = 'integer' "
                 "AND prefs.value BETWEEN -2147483648 AND 2147483647 AND prefs.value >= excluded.value) "
                 "RETURNING value");
    PrefsState& s = state();
    auto failed = [&](const std::string& why) -> std::optional<int32_t> {
        // A store the open found unwritable has said why once already.
        if (s.kept) Log::error("Prefs: cannot write '" + std::string(key) + "': " + why);
        if (error) *error = why;
        return std::nullopt;
    };
    auto sql_failed = [&] {
        return failed(s.kept ? prefs_store::cause(db(), sqlite3_extended_errcode(db())) : s.not_kept);
    };
    if (!st) return failed(db() ? sqlite3_errmsg(db()) : "no store");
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
    float v = fallback;
    read(key, Kind::float_value,
         [&](sqlite3_stmt* st) { v = static_cast<float>(sqlite3_column_double(st, 1)); });
    return v;
}

void Prefs::set_float(std::string_view key, float value) {
    if (write(key, Kind::float_value, [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, value); }))
        traced(key, value);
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
    if (write(key, Kind::string_value, [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        }))
        traced(key, value);
}

void Prefs::delete_key(std::string_view key) {
    Statement st(db(), "DELETE FROM prefs WHERE key = ?1");
    if (!st) return;
    st.bind(1, key);
    if (sqlite3_step(st.get()) != SQLITE_DONE) Log::error("Prefs: cannot delete '" + std::string(key) + "'");
}

}  // namespace engine
