/*
 * Keeps the tables that turn names in scene files into C++ types, and a live component back into
 * its name. Lookups by name go straight to the maps and take no lock; lookups by C++ type go
 * through find_type, which searches both maps once and remembers the answer under a mutex. The
 * pointers handed out lead into map nodes, which later insertions do not move.
 */
#include "engine/scene_io/registry.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace engine::scene_io {

Registry& Registry::global() {
    static Registry reg;
    return reg;
}

const TypeInfo* Registry::find_component(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : &it->second;
}

std::vector<std::string_view> Registry::component_names() const {
    std::vector<std::string_view> out;
    for (const auto& [name, info] : components_) out.push_back(name);
    return out;
}

bool Registry::set_update_order(std::string_view component, int32_t key) {
    auto it = components_.find(component);
    if (it == components_.end()) return false;
    it->second.update_order = key;
    return true;
}

const TypeInfo* Registry::find_data(std::string_view name) const {
    auto it = data_.find(name);
    return it == data_.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::find_type(const std::type_info& t) const {
    std::lock_guard lock(types_mutex_);
    // The nullptr goes in before the search, so an unregistered type is remembered as unknown and
    // not searched for again. Registering a type must therefore call forget_types, or the old
    // nullptr would hide it.
    auto [it, added] = by_type_.try_emplace(std::type_index(t), nullptr);
    if (!added) return it->second;
    // type_info objects compare by identity of the type, not by address.
    for (auto* m : {&components_, &data_})
        for (auto& [name, info] : *m)
            if (info.cpp_type && *info.cpp_type == t) return it->second = &info;
    return nullptr;
}

void Registry::forget_types() {
    std::lock_guard lock(types_mutex_);
    by_type_.clear();
}

// typeid gives the object's own class, so a class derived from a registered one is unknown unless
// registered too.
std::string_view Registry::component_name(const Component& c) const {
    const TypeInfo* t = find_type(typeid(c));
    return t ? std::string_view(t->name) : std::string_view();
}

const Registry::EnumInfo* Registry::find_enum(const std::type_info& t) const {
    // The key is an address, and one type may have several type_info objects, so a miss falls back
    // to comparing types.
    auto it = enums_.find(&t);
    if (it != enums_.end()) return &it->second;
    for (auto& [type, info] : enums_)
        if (*type == t) return &info;
    return nullptr;
}

void register_engine_components(Registry& reg) {
    reg.component<Camera>("Camera")
        .field("ortho_size", &Camera::ortho_size)
        .field("min_width", &Camera::min_width)
        .field("background", &Camera::background);
    // A file's key need not match the member: "color" fills color_.
    reg.component<SpriteRenderer>("SpriteRenderer")
        .field("sprite", &SpriteRenderer::sprite_)
        .field("color", &SpriteRenderer::color_)
        .field("enabled", &SpriteRenderer::enabled)
        .field("sort_order", &SpriteRenderer::sort_order)
        .field("flip_x", &SpriteRenderer::flip_x);
    reg.component<BoxCollider>("BoxCollider")
        .field("center", &BoxCollider::center)
        .field("size", &BoxCollider::size)
        .field("enabled", &BoxCollider::enabled);
    reg.component<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("play_on_create", &AudioSource::play_on_create)
        .field("volume", &AudioSource::volume_);
}

}  // namespace engine::scene_io
