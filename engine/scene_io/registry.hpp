// SPDX-License-Identifier: MIT
// The component registry: every component type that scene and template files may name, with its fields.
//
//   reg.component<C_View>("C_View")
//       .field("mh_objMenu", &C_View::mh_objMenu)     // SceneObject*  <- {"ref": "Menu"}
//       .field("mc_game", &C_View::mc_game);          // C_Game*       <- {"ref": "Game", "component":
//       "C_Game"}
//   reg.enumeration<C_Enums::Button>("Button", {{"goQuit", C_Enums::Button::goQuit}, ...});
//   reg.data<CE_PathPoint>("CE_PathPoint").field("m_direction", &CE_PathPoint::m_direction) ...;
//
// Field types: bool, int32_t, float, double, std::string, Vec2, Vec3, Color, Curve, registered enums (by name
// or value), registered data types (nested objects), SceneObject* and Transform* (object refs), pointers to
// registered components (ref + "component"), Sprite* and AudioClip* (resource paths), and std::vector of any
// of these.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/scene_io/json_doc.hpp"

namespace engine::scene_io {

class LoadContext;  // loader state: file, JSON path, deferred references, errors

// Thrown inside the loader only; load() turns it into one LoadError.
struct FieldError {
    std::string message;
};

using FieldSetter = std::function<void(void* owner, const JsonValue& value, LoadContext& ctx)>;

struct FieldInfo {
    std::string name;
    std::string type_name;  // for messages: "float", "SceneObject ref", "Button", "array of CE_PathPoint"
    FieldSetter set;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> make;  // components only
    std::map<std::string, FieldInfo, std::less<>> fields;
    const std::type_info* cpp_type = nullptr;
    int32_t update_order = 0;  // components only: what a new one gets as Component::update_order
};

template <class T>
class TypeBuilder;

class Registry {
  public:
    static Registry& global();

    template <class T>
    TypeBuilder<T> component(std::string name);
    template <class D>
    TypeBuilder<D> data(std::string name);
    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, E>> values);

    // The update order key every component of a registered type gets when a scene makes it (a component's own
    // "order" in the file still wins). False when no such component type is registered.
    bool set_update_order(std::string_view component, int32_t key);

    const TypeInfo* find_component(std::string_view name) const;
    // Every registered component type's name (for "did you mean" in messages).
    std::vector<std::string_view> component_names() const;
    const TypeInfo* find_data(std::string_view name) const;
    // Name under which a component's dynamic type was registered ("" when unknown).
    std::string_view component_name(const Component& c) const;

    // Implementation detail of the field codecs.
    struct EnumInfo {
        std::string name;
        std::vector<std::pair<std::string, int64_t>> values;
    };
    const EnumInfo* find_enum(const std::type_info& t) const;
    const TypeInfo* find_type(const std::type_info& t) const;

  private:
    void forget_types();

    std::map<std::string, TypeInfo, std::less<>> components_, data_;
    std::map<const std::type_info*, EnumInfo> enums_;
    // find_type's answers: a scene asks the same few types thousands of times, and comparing type_info
    // objects one by one compares their names. Emptied whenever a type is registered.
    mutable std::mutex types_mutex_;
    mutable std::unordered_map<std::type_index, const TypeInfo*> by_type_;
};

// Registers Camera, SpriteRenderer, BoxCollider and AudioSource.
void register_engine_components(Registry& reg);

}  // namespace engine::scene_io

// The field codecs (templates behind TypeBuilder::field) live here.
#include "engine/scene_io/field_codecs.hpp"
