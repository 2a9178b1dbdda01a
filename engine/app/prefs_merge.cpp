#include "engine/app/prefs_merge.hpp"

#include <sqlite3.h>

#include <climits>

#include "engine/app/prefs.hpp"

namespace engine {

std::vector<RaisedValue> raise_from_copy(const std::filesystem::path& copy,
                                         const std::vector<std::string>& keys, std::string* error) {
    std::vector<RaisedValue> raised;
    auto failed = [&](sqlite3* db, int rc) {
        if (error) *error = copy.string() + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    };
    sqlite3* db = nullptr;
    if (int rc = sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK) {
        failed(db, rc);
        sqlite3_close(db);
        return raised;
    }
    // Only a whole number of the int kind that fits 32 bits is a result; a table that lost its key may hold
    // a key more than once, and then its highest counts.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT max(value) FROM prefs WHERE key = ?1 AND kind = 0 AND "
                                "typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647",
                                -1, &st, nullptr);
    // Read everything first: a copy that fails half way raises nothing.
    std::vector<RaisedValue> found;
    for (const std::string& key : keys) {
        if (rc != SQLITE_OK) break;
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_INTEGER)
            found.push_back({key, static_cast<int32_t>(sqlite3_column_int64(st, 0))});
        rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    if (rc != SQLITE_OK) failed(db, rc);
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc != SQLITE_OK) return raised;
    for (const RaisedValue& v : found) {
        // Only a raise is written: the store takes no write (and its folder no copy) when it holds as much.
        if (v.value <= Prefs::get_int(v.key, INT32_MIN)) continue;
        if (Prefs::raise_int(v.key, v.value)) raised.push_back(v);
    }
    return raised;
}

}  // namespace engine
