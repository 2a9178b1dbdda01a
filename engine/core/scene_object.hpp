// SPDX-License-Identifier: MIT
// A node of the scene: name, tag, own active flag, parent and children, a transform, owned components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/transform.hpp"

namespace engine {

class Component;
class Scene;

class SceneObject {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }
    const std::string& name() const { return name_; }
    void set_name(std::string n) {
        name_ = std::move(n);
        ++paths_version_;
    }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string t) { tag_ = std::move(t); }
    bool compare_tag(std::string_view t) const { return tag_ == t; }

    // Own flag. Changing it is traced as `active`; objects that become active in the hierarchy get their
    // components created, those that become inactive have their routines stopped.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // nullptr: a root object. The local position is kept. A parent inside this object's own subtree is
    // refused.
    void set_parent(SceneObject* parent);
    // Child by name (direct children), or by a relative path "A/B".
    SceneObject* find_child(std::string_view path) const;
    // "Root/Child/Grandchild".
    std::string path() const;
    // The same, kept until any object is renamed or moved (the trace asks for it on every change it writes).
    const std::string& cached_path() const;

    // Survives Scene::load of another scene (the cloned ad service objects).
    void keep_across_loads() { kept_ = true; }
    bool kept_across_loads() const { return kept_; }

    template <class T>
    T* get_component() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Takes ownership; the component is created at once when the object is active in the hierarchy and the
    // scene is running (as an engine's AddComponent does).
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* attach(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    uint64_t creation_index() const { return creation_index_; }

  private:
    friend class Scene;
    void refresh_hierarchy(bool parent_active);

    static inline uint64_t paths_version_ = 1;
    mutable uint64_t path_version_ = 0;
    mutable std::string path_cache_;

    Scene* scene_;
    std::string name_;
    std::string tag_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // set when the object is placed in the running scene
    bool kept_ = false;
    bool placed_ = false;  // false while its batch is still being built
    uint64_t creation_index_ = 0;
    std::size_t slot_ = 0;  // index in the scene's object list
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
};

}  // namespace engine
