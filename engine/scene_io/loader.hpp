// SPDX-License-Identifier: MIT
// Scene and template files: a tree of objects ("name", "tag", "active", "position", "scale", "children",
// "components"). Loading never crashes on a bad file: the first fault gives one LoadError naming the file and
// the JSON path of the node, and nothing of the file is left in the scene.
//
// A file is one object (one root) or an array of objects (several roots). References ({"ref": "A/B"}) are
// paths from a root of the file; what is not found there is looked up in the scene (for a scene file, only
// among the objects kept across loads, since the others go away with the load). Keys starting with "//"
// are comments.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene.hpp"

namespace engine {
struct Sprite;
struct AudioClip;
}  // namespace engine

namespace engine::scene_io {

// Where a file's sprite and audio clip paths are looked up: the run's resources, or what a load is handed.
class AssetReader {
  public:
    virtual bool has_sprite(std::string_view path) = 0;
    // nullptr: the file is there but cannot be read as a sprite.
    virtual Sprite* sprite(std::string_view path) = 0;
    virtual bool has_clip(std::string_view path) = 0;
    virtual AudioClip* clip(std::string_view path) = 0;

  protected:
    ~AssetReader() = default;
};

// The reader of loads that are handed none (the resources set it as their root is set); nullptr: none, and
// every sprite or clip a file names is missing.
void set_assets(AssetReader* assets);

struct LoadError {
    std::string file;
    std::string json_path;  // "/children/2/components/0/mh_objMenu"
    std::string message;
    std::string to_string() const;  // "FILE: at JSON_PATH: MESSAGE" on one line
};

struct LoadResult {
    std::vector<SceneObject*> roots;
    std::optional<LoadError> error;
    explicit operator bool() const { return !error; }
};

struct LoadOptions {
    bool create = true;  // run the batch (on_create now, on_start next frame); false: build objects only
    AssetReader* assets = nullptr;  // where the file's sprites and clips come from; nullptr: set_assets'
};

// Replaces the scene's objects (those not kept across loads) with the file's.
LoadResult load_scene(Scene& scene, const std::filesystem::path& file, LoadOptions opt = {});
// Adds the file's objects to the scene (a template clone). The parsed file is cached by path and
// modification time, so cloning it again does not read it again.
LoadResult instantiate(Scene& scene, const std::filesystem::path& file, LoadOptions opt = {});

void clear_template_cache();
std::size_t template_cache_size();

}  // namespace engine::scene_io
