/*
 * Keeps an object's place in the tree and the active state that follows from it. Once the object
 * is placed, a change of its flag or parent recomputes active_in_hierarchy_ for the whole subtree,
 * then hands the scene the value from before. Parent and child links are plain pointers kept in
 * step by set_parent, while components are owned.
 */
#include "engine/core/scene_object.hpp"

#include <algorithm>

#include "engine/core/component.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/trace.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::set_active(bool on) {
    if (on == active_self_) return;
    active_self_ = on;
    // Objects of a batch still being built take their flags from the file; only changes in the running
    // scene are traced and change what runs.
    if (!placed_) return;
    Trace::active(*this, on);
    // Read before the refresh overwrites it, so the scene can compare old with new.
    bool was = active_in_hierarchy_;
    refresh_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    scene_->on_hierarchy_changed(*this, was);
}

void SceneObject::refresh_hierarchy(bool parent_active) {
    // An object not yet placed counts as inactive, and so does everything below it.
    active_in_hierarchy_ = placed_ && active_self_ && parent_active;
    for (SceneObject* c : children_) c->refresh_hierarchy(active_in_hierarchy_);
}

const std::string& SceneObject::cached_path() const {
    // The version counter is shared by all objects because renaming or moving an ancestor changes
    // the paths below it. It starts at 1 and the object's own copy at 0, so the first call builds
    // the path.
    if (path_version_ != paths_version_) {
        path_cache_ = path();
        path_version_ = paths_version_;
    }
    return path_cache_;
}

void SceneObject::set_parent(SceneObject* parent) {
    if (parent == parent_) return;
    ++paths_version_;
    // Walks from the new parent up to the root. Meeting this object there would mean a cycle, in
    // which path() and refresh_hierarchy() would never end.
    for (SceneObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            Log::warning("Cannot parent '" + path() + "' under its own child '" + parent->path() + "'");
            return;
        }
    }
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    transform_.invalidate();
    if (!placed_) return;
    bool was = active_in_hierarchy_;
    refresh_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
    scene_->on_hierarchy_changed(*this, was);
}

SceneObject* SceneObject::find_child(std::string_view path) const {
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    // For "A/B" the part is "A" and the recursion looks for "B"; "A/" finds nothing, as the rest
    // is empty.
    std::string_view part = path.substr(0, slash);
    for (SceneObject* c : children_) {
        if (c->name_ != part) continue;
        if (slash == std::string_view::npos) return c;
        // With duplicate names, the first child under which the rest of the path resolves wins.
        if (SceneObject* deeper = c->find_child(path.substr(slash + 1))) return deeper;
    }
    return nullptr;
}

std::string SceneObject::path() const {
    if (!parent_) return name_;
    std::string p = parent_->path();
    p += '/';
    p += name_;
    return p;
}

Component* SceneObject::attach(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    Component* raw = c.get();
    // Set before the scene is told, so the component already knows its owner in that call.
    raw->object_ = this;
    components_.push_back(std::move(c));
    scene_->on_component_attached(*raw);
    return raw;
}

}  // namespace engine
