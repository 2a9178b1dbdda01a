// Weak stand-ins for the scene loader so that the engine links on its own; the loader's definitions win
// wherever it is linked.
#include "engine/scene_io/loader.hpp"

namespace engine::scene_io {

[[gnu::weak]] std::string LoadError::to_string() const { return file + ": at " + json_path + ": " + message; }

[[gnu::weak]] LoadResult instantiate(Scene&, const std::filesystem::path& file, LoadOptions) {
    LoadResult r;
    r.error = LoadError{file.string(), "", "scene files are not supported in this build"};
    return r;
}

[[gnu::weak]] LoadResult load_scene(Scene& scene, const std::filesystem::path& file, LoadOptions opt) {
    return instantiate(scene, file, opt);
}

}  // namespace engine::scene_io
