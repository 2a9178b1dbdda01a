// SPDX-License-Identifier: MIT
// Renders a draw list with SDL's software renderer into an offscreen surface and writes it as PNG.
#pragma once
#include <filesystem>

#include "engine/render/draw_list.hpp"

namespace engine::sdl {

bool render_png(const DrawList& list, int width, int height, const std::filesystem::path& file);

}  // namespace engine::sdl
