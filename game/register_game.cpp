/*
 * Joins the shell and play registrations and the update order behind the two entry points of the
 * header.
 */
#include "game/register_game.hpp"

#include "game/update_order.hpp"

// Declared here by hand: a definition whose parameters change must be matched here, or the link
// fails.
void register_shell_components(engine::scene_io::Registry& reg);  // game/shell, game/audio
void register_play_components(engine::scene_io::Registry& reg);   // game/play
void install_play_extensions(engine::Extensions& ext);            // autoplay, scene check

void register_game_components(engine::scene_io::Registry& reg) {
    register_shell_components(reg);
    register_play_components(reg);
    declare_update_order(reg);
}
void install_game_extensions(engine::Extensions& ext) {
    install_play_extensions(ext);
}
