// SPDX-License-Identifier: MIT
// Opening the prefs file: what is wrong with a store is told apart from what is wrong around it.
//
// A store that cannot be written because of its surroundings (a full disk, a read-only file or folder, no
// permission) is never moved: its readable values are copied into memory, the game plays on and every write
// is reported as not kept. A store whose own structure refuses writes (a lost key, a read-only format, a
// trigger or constraint that aborts) or that fails the integrity check is set aside, and every value that can
// still be read is carried into the fresh store first. Setting aside happens under a lock file beside the
// store that every opener takes, and moves only the file that was checked.
#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace engine::prefs_store {

struct Opened {
    sqlite3* db = nullptr;  // the file, or memory holding what could be read of it
    bool kept = true;       // writes reach the file
    std::string not_kept;   // why not, when !kept (e.g. "no space left on the device")
    bool held = false;      // another process held the file past the wait when it was to be checked
};

// The layout every store has, and the statement that writes one value of it.
inline constexpr const char* schema_sql =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
inline constexpr const char* upsert_sql =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// How long a process waits for another one's write or open; theirs are single small rows.
inline constexpr int busy_timeout_ms = 5000;

// "prefs.sqlite" in `dir` (created if missing). Never fails: at worst an empty memory store, not kept.
Opened open(const std::filesystem::path& dir);
Opened open_memory();

// What a failed SQLite call on `db` means for the player, in words ("no space left on the device").
std::string cause(sqlite3* db, int rc);

}  // namespace engine::prefs_store
