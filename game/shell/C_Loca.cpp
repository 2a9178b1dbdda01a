/*
 * Shows or hides a level by switching its whole object active or inactive.
 */
#include "game/shell/C_Loca.hpp"

#include "engine/core/scene_object.hpp"

void C_Loca::f_Show() {
    object().set_active(true);
}
void C_Loca::f_Hide() {
    object().set_active(false);
}
