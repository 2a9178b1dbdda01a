// SPDX-License-Identifier: MIT
// The floor for the game's headless start-up: a C++ program that does only what any run must, reading and
// parsing the scene file and opening the SQLite prefs (and reading one key), then ends.
//   minimal_start SCENE_JSON DATA_DIR
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: minimal_start SCENE_JSON DATA_DIR\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
    if (scene.is_discarded()) return 1;
    std::filesystem::create_directories(argv[2]);
    sqlite3* db = nullptr;
    const std::string file = (std::filesystem::path(argv[2]) / "prefs.sqlite").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_exec(
        db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
        nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = 'best'", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::printf("%zu\n", scene.size());
    return 0;
}
