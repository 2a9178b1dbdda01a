// SPDX-License-Identifier: MIT
// An image by resource path ("Mobs/0/v_s" -> assets/Mobs/0/v_s.png) with its size in pixels, a
// pixels-per-unit scale and a pivot (0..1 from the image's lower left). An optional "<file>.json" beside the
// image sets "ppu" and "pivot". Loaded by Resources; the pixels are read by the drawing backend on first use.
#pragma once
#include <string>

#include "engine/core/math.hpp"

namespace engine {

struct Sprite {
    std::string path;  // resource path
    std::string file;  // file on disk
    int width = 0, height = 0;
    float pixels_per_unit = 100;
    Vec2 pivot{0.5f, 0.5f};
    void* backend_texture = nullptr;  // owned by the drawing backend
    Vec2 world_size() const { return {width / pixels_per_unit, height / pixels_per_unit}; }
};

}  // namespace engine
