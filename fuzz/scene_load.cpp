// SPDX-License-Identifier: MIT
// A scene file from any bytes: loaded as --check-scene loads it, then checked as it does. A bad file must
// give one error (file, JSON path, message), never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>

#include "engine/app/resources.hpp"
#include "engine/core/scene.hpp"
#include "engine/scene_io/loader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/check/check_scene.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = [] {
        fuzz::register_everything();
        engine::Resources::set_root(fuzz::source_dir() / "assets");
        return true;
    }();
    (void)ready;
    auto file = fuzz::write_scratch("scene.json", data, size);
    engine::Scene scene;
    scene.make_current();
    auto r = engine::scene_io::load_scene(scene, file, {.create = false});
    if (r) {
        (void)check_play_scene(scene);
    } else if (r.error->to_string().empty()) {
        __builtin_trap();  // an error must say something
    }
    // Templates go through the same reader, with their own cache.
    auto t = engine::scene_io::instantiate(scene, file, {.create = false});
    if (!t) (void)t.error->to_string();
    engine::scene_io::clear_template_cache();
    return 0;
}
