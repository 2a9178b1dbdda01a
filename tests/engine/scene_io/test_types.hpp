// SPDX-License-Identifier: MIT
// Component and data types that exercise every field kind of the scene loader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/math.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene_io/registry.hpp"

namespace test_types {

// beta stands second in the list but has the value 5, so reading its position (1) as its value
// would give a number that names no enumerator.
enum class T_Kind : int32_t { alpha = 0, beta = 5 };

// Holds a scene object pointer, so a reference can also occur inside nested data, not just
// directly in a component.
struct T_Leg {
    engine::Vec3 m_direction{};
    float m_speed = 0;
    engine::SceneObject* mh_target = nullptr;
};

// A list of structs within a struct: from T_All::m_path the nesting runs component, struct,
// vector, struct, object reference.
struct T_Path {
    std::vector<T_Leg> mce_legs;
    std::string m_name;
};

// Not registered by itself below; m_base is listed under T_Other and again under T_All.
class T_Base : public engine::Component {
  public:
    int32_t m_base = 0;
};

class T_Other : public T_Base {
  public:
    int32_t m_value = 0;
};

class T_All : public T_Base {
  public:
    bool m_bool = false;
    int32_t m_int = 0;
    uint8_t m_byte = 0;
    float m_float = 0;
    double m_double = 0;
    std::string m_string;
    engine::Vec2 m_vec2{};
    engine::Vec3 m_vec3{};
    engine::Color m_color{};
    engine::Curve mac_curve;
    T_Kind me_kind = T_Kind::alpha;
    T_Path m_path;
    engine::SceneObject* mh_obj = nullptr;
    engine::Transform* mh_trans = nullptr;
    T_Other* mc_other = nullptr;
    // Typed as the base class, so it can point to a T_Other or a T_All.
    T_Base* mc_base = nullptr;
    engine::Sprite* m_sprite = nullptr;
    engine::AudioClip* m_clip = nullptr;
    std::vector<int32_t> mm_ints;
    std::vector<engine::SceneObject*> mmh_objs;
    std::vector<T_Kind> mm_kinds;
    std::vector<T_Other*> mmc_others;

    // Counts the on_create calls on this instance. It is not registered, so it is no scene field.
    int created = 0;
    void on_create() override { ++created; }
};

// Field names are strings that repeat the member names, so renaming a member means changing both.
// T_Leg is registered before T_Path, and T_Kind, T_Path and T_Other before T_All, whose fields use
// them.
inline void register_test_types(engine::scene_io::Registry& reg) {
    reg.enumeration<T_Kind>("T_Kind", {{"alpha", T_Kind::alpha}, {"beta", T_Kind::beta}});
    reg.data<T_Leg>("T_Leg")
        .field("m_direction", &T_Leg::m_direction)
        .field("m_speed", &T_Leg::m_speed)
        .field("mh_target", &T_Leg::mh_target);
    reg.data<T_Path>("T_Path").field("mce_legs", &T_Path::mce_legs).field("m_name", &T_Path::m_name);
    // m_base is declared in T_Base, so &T_Other::m_base is a pointer to a member of T_Base, and
    // field() has to accept it for T_Other.
    reg.component<T_Other>("T_Other").field("m_value", &T_Other::m_value).field("m_base", &T_Other::m_base);
    reg.component<T_All>("T_All")
        .field("m_base", &T_All::m_base)
        .field("m_bool", &T_All::m_bool)
        .field("m_int", &T_All::m_int)
        .field("m_byte", &T_All::m_byte)
        .field("m_float", &T_All::m_float)
        .field("m_double", &T_All::m_double)
        .field("m_string", &T_All::m_string)
        .field("m_vec2", &T_All::m_vec2)
        .field("m_vec3", &T_All::m_vec3)
        .field("m_color", &T_All::m_color)
        .field("mac_curve", &T_All::mac_curve)
        .field("me_kind", &T_All::me_kind)
        .field("m_path", &T_All::m_path)
        .field("mh_obj", &T_All::mh_obj)
        .field("mh_trans", &T_All::mh_trans)
        .field("mc_other", &T_All::mc_other)
        .field("mc_base", &T_All::mc_base)
        .field("m_sprite", &T_All::m_sprite)
        .field("m_clip", &T_All::m_clip)
        .field("mm_ints", &T_All::mm_ints)
        .field("mmh_objs", &T_All::mmh_objs)
        .field("mm_kinds", &T_All::mm_kinds)
        .field("mmc_others", &T_All::mmc_others);
}

}  // namespace test_types
