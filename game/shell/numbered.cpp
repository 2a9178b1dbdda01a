/*
 * Parses names that are entirely decimal numbers, then uses those numbers as slot indices to order
 * scene objects.
 */
#include "game/shell/numbered.hpp"

#include <charconv>

#include "engine/core/scene_object.hpp"

bool parse_number_name(std::string_view _name, int32_t& _out) {
    if (_name.empty()) return false;
    const char* end = _name.data() + _name.size();
    auto [ptr, ec] = std::from_chars(_name.data(), end, _out);
    // Text left over fails: "12a" stops at 'a', before the end.
    return ec == std::errc{} && ptr == end;
}

void order_by_number(std::vector<engine::SceneObject*>& _objects) {
    std::vector<engine::SceneObject*> ordered(_objects.size(), nullptr);
    for (engine::SceneObject* o : _objects) {
        int32_t k = 0;
        // Rejecting repeats and out-of-range numbers guarantees n objects fill all n slots.
        if (!parse_number_name(o->name(), k) || k < 0 || static_cast<size_t>(k) >= ordered.size() ||
            ordered[static_cast<size_t>(k)])
            return;
        ordered[static_cast<size_t>(k)] = o;
    }
    _objects = std::move(ordered);
}
