/*
 * Passes show and hide on to the selected level first and the mob pool second.
 */
#include "game/shell/C_Game.hpp"

#include <stdexcept>

#include "game/play/C_Mobs.hpp"
#include "game/shell/C_Locas.hpp"

namespace {
// Turns an unset pool into an error that names the object, instead of a null dereference.
C_Mobs& mobs_of(const C_Game& _game) {
    if (!_game.mc_mobs)
        throw std::runtime_error("C_Game on '" + _game.object().path() + "' has no mob pool (mc_mobs)");
    return *_game.mc_mobs;
}
}  // namespace

void C_Game::f_Show() {
    C_Locas::f_Show();
    mobs_of(*this).f_Show();
}

void C_Game::f_Hide() {
    C_Locas::f_Hide();
    mobs_of(*this).f_Hide();
}
