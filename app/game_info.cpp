/*
 * Holds the one constant record that Session::init gives the engine before it mounts the assets.
 */
#include "app/game_info.hpp"

namespace mobgates {

const engine::GameInfo& game_info() {
    // Built on the first call and then shared, so the returned reference outlives the call.
    static const engine::GameInfo info{.identifier = "com.qiro.mobgates",
                                       .title = "Mob Gates",
                                       .folder = "mobgates",
                                       .window_module = "libmobgates_sdl.so",
                                       .variable_prefix = "MOBGATES"};
    return info;
}

}  // namespace mobgates
