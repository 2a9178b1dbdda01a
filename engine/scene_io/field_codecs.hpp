// SPDX-License-Identifier: MIT
// The field codecs behind TypeBuilder::field: one reader per field kind, picked at compile time from the
// member's type. Readers throw FieldError; the loader adds the file and the JSON path.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/curve.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene_io/registry.hpp"

namespace engine::scene_io {

// What the codecs need from the loader. References are resolved after every object of the file exists,
// so a field may name an object that comes later in the file.
class LoadContext {
  public:
    virtual ~LoadContext() = default;

    // The JSON path of the node being read grows and shrinks with these (see PathScope).
    virtual void push_key(std::string_view key) = 0;
    virtual void push_index(std::size_t index) = 0;
    virtual void pop() = 0;

    // {"ref": "A/B"} or null; `set` receives the object (nullptr for null) once every object exists.
    virtual void defer_object_ref(const JsonValue& value, std::function<void(SceneObject*)> set) = 0;
    // {"ref": "A/B", "component": "C_Game"} or null. `accepts` tells whether a component fits the field;
    // `field_type` names the field's type, for a message.
    virtual void defer_component_ref(const JsonValue& value, std::string (*field_type)(const Registry&),
                                     bool (*accepts)(Component*), std::function<void(Component*)> set) = 0;

    // Resource paths; a missing resource is a FieldError naming the path.
    virtual Sprite* sprite(std::string_view path) = 0;
    virtual AudioClip* clip(std::string_view path) = 0;

    virtual const Registry& registry() const = 0;
};

class PathScope {
  public:
    PathScope(LoadContext& ctx, std::string_view key) : ctx_(ctx) { ctx_.push_key(key); }
    PathScope(LoadContext& ctx, std::size_t index) : ctx_(ctx) { ctx_.push_index(index); }
    ~PathScope() { ctx_.pop(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

  private:
    LoadContext& ctx_;
};

namespace detail {

// "a string", "an array", ... for "expected X, got Y" messages.
std::string json_kind(const JsonValue& v);
[[noreturn]] void expected(std::string_view what, const JsonValue& got);

float read_float(const JsonValue& v);
double read_double(const JsonValue& v);
int64_t read_integer(const JsonValue& v, int64_t min, int64_t max);
Vec2 read_vec2(const JsonValue& v);
Vec3 read_vec3(const JsonValue& v);
Color read_color(const JsonValue& v);
Curve read_curve(const JsonValue& v);
int64_t read_enum(const JsonValue& v, const Registry::EnumInfo* info, std::string_view cpp_name);
// Reads a nested data object field by field through its registered TypeInfo.
void read_data(void* owner, const JsonValue& v, const TypeInfo* info, std::string_view cpp_name,
               LoadContext& ctx);
void read_fields(void* owner, const JsonValue& v, const TypeInfo& info, LoadContext& ctx,
                 std::string_view skip_key);

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
constexpr bool is_plain_data =
    std::is_class_v<T> && !is_vector<T>::value && !std::is_same_v<T, std::string> &&
    !std::is_same_v<T, Vec2> && !std::is_same_v<T, Vec3> && !std::is_same_v<T, Color> &&
    !std::is_same_v<T, Curve>;

template <class C>
bool accepts_component(Component* c) {
    return dynamic_cast<C*>(c) != nullptr;
}

template <class M>
struct Codec {
    static_assert(!std::is_same_v<M, M>, "this field type cannot be read from a scene file");
};

template <>
struct Codec<bool> {
    static std::string name(const Registry&) { return "bool"; }
    static void read(bool& out, const JsonValue& v, LoadContext&) {
        if (!v.is_boolean()) expected("a boolean", v);
        out = v.boolean();
    }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static std::string name(const Registry&) { return "integer"; }
    static void read(I& out, const JsonValue& v, LoadContext&) {
        constexpr auto lo = std::numeric_limits<I>::min();
        constexpr auto hi = std::numeric_limits<I>::max();
        constexpr int64_t min = lo;
        constexpr int64_t max = hi > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(hi);
        out = static_cast<I>(read_integer(v, min, max));
    }
};

template <>
struct Codec<float> {
    static std::string name(const Registry&) { return "float"; }
    static void read(float& out, const JsonValue& v, LoadContext&) { out = read_float(v); }
};

template <>
struct Codec<double> {
    static std::string name(const Registry&) { return "double"; }
    static void read(double& out, const JsonValue& v, LoadContext&) { out = read_double(v); }
};

template <>
struct Codec<std::string> {
    static std::string name(const Registry&) { return "string"; }
    static void read(std::string& out, const JsonValue& v, LoadContext&) {
        if (!v.is_string()) expected("a string", v);
        out = v.string();
    }
};

template <>
struct Codec<Vec2> {
    static std::string name(const Registry&) { return "Vec2"; }
    static void read(Vec2& out, const JsonValue& v, LoadContext&) { out = read_vec2(v); }
};

template <>
struct Codec<Vec3> {
    static std::string name(const Registry&) { return "Vec3"; }
    static void read(Vec3& out, const JsonValue& v, LoadContext&) { out = read_vec3(v); }
};

template <>
struct Codec<Color> {
    static std::string name(const Registry&) { return "Color"; }
    static void read(Color& out, const JsonValue& v, LoadContext&) { out = read_color(v); }
};

template <>
struct Codec<Curve> {
    static std::string name(const Registry&) { return "Curve"; }
    static void read(Curve& out, const JsonValue& v, LoadContext&) { out = read_curve(v); }
};

template <>
struct Codec<SceneObject*> {
    static std::string name(const Registry&) { return "SceneObject ref"; }
    static void read(SceneObject*& out, const JsonValue& v, LoadContext& ctx) {
        SceneObject** p = &out;
        ctx.defer_object_ref(v, [p](SceneObject* o) { *p = o; });
    }
};

template <>
struct Codec<Transform*> {
    static std::string name(const Registry&) { return "Transform ref"; }
    static void read(Transform*& out, const JsonValue& v, LoadContext& ctx) {
        Transform** p = &out;
        ctx.defer_object_ref(v, [p](SceneObject* o) { *p = o ? &o->transform() : nullptr; });
    }
};

template <>
struct Codec<Sprite*> {
    static std::string name(const Registry&) { return "Sprite path"; }
    static void read(Sprite*& out, const JsonValue& v, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_string()) expected("a sprite path string or null", v);
        out = ctx.sprite(v.string());
    }
};

template <>
struct Codec<AudioClip*> {
    static std::string name(const Registry&) { return "AudioClip path"; }
    static void read(AudioClip*& out, const JsonValue& v, LoadContext& ctx) {
        if (v.is_null()) {
            out = nullptr;
            return;
        }
        if (!v.is_string()) expected("an audio clip path string or null", v);
        out = ctx.clip(v.string());
    }
};

template <class C>
requires std::is_base_of_v<Component, C>
struct Codec<C*> {
    static std::string name(const Registry& reg) {
        const TypeInfo* t = reg.find_type(typeid(C));
        return (t ? t->name : std::string("component")) + " ref";
    }
    static void read(C*& out, const JsonValue& v, LoadContext& ctx) {
        C** p = &out;
        ctx.defer_component_ref(v, &name, &accepts_component<C>,
                                [p](Component* c) { *p = dynamic_cast<C*>(c); });
    }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static std::string name(const Registry& reg) {
        const Registry::EnumInfo* e = reg.find_enum(typeid(E));
        return e ? e->name : std::string("enum");
    }
    static void read(E& out, const JsonValue& v, LoadContext& ctx) {
        out = static_cast<E>(read_enum(v, ctx.registry().find_enum(typeid(E)), typeid(E).name()));
    }
};

template <class D>
requires is_plain_data<D>
struct Codec<D> {
    static std::string name(const Registry& reg) {
        const TypeInfo* t = reg.find_type(typeid(D));
        return t ? t->name : std::string("data");
    }
    static void read(D& out, const JsonValue& v, LoadContext& ctx) {
        read_data(&out, v, ctx.registry().find_type(typeid(D)), typeid(D).name(), ctx);
    }
};

template <class T, class A>
struct Codec<std::vector<T, A>> {
    static std::string name(const Registry& reg) { return "array of " + Codec<T>::name(reg); }
    static void read(std::vector<T, A>& out, const JsonValue& v, LoadContext& ctx) {
        if (!v.is_array()) expected("an array of " + Codec<T>::name(ctx.registry()), v);
        // Sized once and filled in place: deferred references keep pointers to the elements.
        out.clear();
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            PathScope at(ctx, i);
            Codec<T>::read(out[i], v[i], ctx);
        }
    }
};

}  // namespace detail

template <class T>
class TypeBuilder {
  public:
    TypeBuilder(Registry& reg, TypeInfo& info) : reg_(&reg), info_(&info) {}

    // `member` may belong to a base class of T.
    template <class M, class C>
    TypeBuilder& field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base");
        FieldInfo f;
        f.name = name;
        f.type_name = detail::Codec<M>::name(*reg_);
        f.set = [member](void* owner, const JsonValue& value, LoadContext& ctx) {
            C& obj = *static_cast<C*>(static_cast<T*>(owner));
            detail::Codec<M>::read(obj.*member, value, ctx);
        };
        info_->fields[std::move(name)] = std::move(f);
        return *this;
    }

  private:
    Registry* reg_;
    TypeInfo* info_;
};

template <class T>
TypeBuilder<T> Registry::component(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    forget_types();
    TypeInfo& info = components_[name];
    info = TypeInfo{};
    info.name = std::move(name);
    info.cpp_type = &typeid(T);
    if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>) {
        info.make = nullptr;
    } else {
        info.make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    TypeBuilder<T> b(*this, info);
    b.field("order", &Component::update_order);
    return b;
}

template <class D>
TypeBuilder<D> Registry::data(std::string name) {
    static_assert(std::is_default_constructible_v<D>, "data types are default constructible");
    forget_types();
    TypeInfo& info = data_[name];
    info = TypeInfo{};
    info.name = std::move(name);
    info.cpp_type = &typeid(D);
    return TypeBuilder<D>(*this, info);
}

template <class E>
void Registry::enumeration(std::string name, std::vector<std::pair<std::string, E>> values) {
    static_assert(std::is_enum_v<E>);
    EnumInfo info;
    info.name = std::move(name);
    for (auto& [n, v] : values) info.values.emplace_back(std::move(n), static_cast<int64_t>(v));
    enums_[&typeid(E)] = std::move(info);
}

}  // namespace engine::scene_io
