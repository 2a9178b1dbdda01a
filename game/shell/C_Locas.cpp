#include "game/shell/C_Locas.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/scene.hpp"
#include "game/shell/numbered.hpp"

void C_Locas::f_Init() {
    auto* scene = engine::Scene::current();
    if (!scene) throw std::runtime_error("C_Locas: no current scene");
    std::vector<engine::SceneObject*> found = scene->find_with_tag("l");
    order_by_number(found);
    const auto n = static_cast<int32_t>(found.size());
    // Filled aside and kept only whole: a fault stops at its level and leaves no empty entry to call through.
    mm_locas.clear();
    std::vector<C_Loca*> locas(found.size(), nullptr);
    for (engine::SceneObject* obj : found) {
        auto* loca = obj->get_component<C_Loca>();
        if (!loca) throw std::runtime_error("level '" + obj->path() + "' has no C_Loca");
        int32_t k = 0;
        if (!parse_number_name(obj->name(), k))
            throw std::runtime_error("level '" + obj->path() + "' is not named with a level number");
        if (k < 0 || k >= n)
            throw std::runtime_error("level '" + obj->path() + "' is numbered outside 0.." +
                                     std::to_string(n - 1));
        if (locas[static_cast<size_t>(k)])
            throw std::runtime_error("level '" + obj->path() + "' has the same number as another level");
        locas[static_cast<size_t>(k)] = loca;
        loca->f_Hide();
    }
    mm_locas = std::move(locas);
}

C_Loca* C_Locas::f_GetLocaActive() {
    if (m_locaSel < 0 || static_cast<size_t>(m_locaSel) >= mm_locas.size())
        throw std::runtime_error("level " + std::to_string(m_locaSel) + " is selected but the scene has " +
                                 std::to_string(mm_locas.size()) + " levels");
    return mm_locas[static_cast<size_t>(m_locaSel)];
}

void C_Locas::f_Show() {
    f_GetLocaActive()->f_Show();
}
void C_Locas::f_Hide() {
    f_GetLocaActive()->f_Hide();
}

void C_Locas::f_SetLocaActive(int32_t _indexLocaSel) {
    // Refused before anything changes: a selection past the last level would only fail at the switch, with
    // the menu already gone and no way back.
    if (_indexLocaSel < 0 || static_cast<size_t>(_indexLocaSel) >= mm_locas.size())
        throw std::runtime_error("there is no level " + std::to_string(_indexLocaSel) +
                                 " to select; the scene has " + std::to_string(mm_locas.size()));
    f_Hide();
    m_locaSel = _indexLocaSel;
}
