// SPDX-License-Identifier: MIT
// Resources by path below the assets folder. Sprites are "<path>.png", clips "<path>.wav" or ".ogg",
// templates "<path>.json". Loaded once and cached; a missing resource is logged and yields nullptr.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

struct Sprite;
struct AudioClip;
class SceneObject;

class Resources {
  public:
    static void set_root(std::filesystem::path assets_dir);
    static const std::filesystem::path& root();
    // The assets folder next to the executable, in its parent, in ../share/<folder> (installed; `folder` is
    // the game's), or in the current folder.
    static std::filesystem::path find_default_root(const char* argv0, std::string_view folder);

    static Sprite* sprite(std::string_view path);
    static AudioClip* clip(std::string_view path);
    static bool exists_sprite(std::string_view path);
    static bool exists_clip(std::string_view path);
    // Clones the template "<path>.json" into the current scene (one batch: created and started like a load).
    static SceneObject* instantiate(std::string_view path);

    static void clear();  // forget everything loaded (tests)
};

}  // namespace engine
