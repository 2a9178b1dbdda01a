// SPDX-License-Identifier: MIT
// Hands an address to the desktop, as SDL_OpenURL does, but without the opener's chatter on the terminal.
#pragma once
#include <string>

namespace engine::sdl {

// True when the opener was started (not whether anything could open the address).
bool open_url_quietly(const std::string& address);

}  // namespace engine::sdl
