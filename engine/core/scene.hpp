// SPDX-License-Identifier: MIT
// The running scene: all objects in creation order, find by name / tag / path, and the frame loop of the
// component phases, routines and delayed calls. One scene is current at a time (Scene::current()).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/component.hpp"
#include "engine/core/context.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that Time, find helpers and components without an explicit scene refer to: the current
    // context's.
    struct Current {
        Scene* scene = nullptr;
    };
    static Scene* current() { return Context::current().get<Current>(HotState::scene).scene; }
    void make_current();

    // Creates an object (active self, no components). Inside a batch, nothing is created until end_batch.
    SceneObject* create_object(std::string name, SceneObject* parent = nullptr);

    // A load or a clone is one batch: objects and components are made and wired first; end_batch then works
    // out the hierarchy flags, runs on_create of every component of the batch that is active in the
    // hierarchy (in scene order), and queues their on_start for the start of the next frame.
    void begin_batch();
    // create=false places the objects (flags, find) but runs nothing: a scene check looks at the data only.
    void end_batch(bool create = true);
    bool in_batch() const { return batch_depth_ > 0; }

    // Removes every object not kept across loads (before another scene is loaded).
    void clear_unkept();
    // Removes every object, roots in creation order (the runtime's end).
    void destroy_all();
    // Removes an object with its subtree: its routines and delayed calls end, its components are deleted.
    // Not from inside a phase of the object's own components. Constant time for each object removed (the
    // object list drops its gaps on its next use), so a scene of any size goes in linear time.
    void destroy_object(SceneObject* o);
    // Bumped whenever objects or components come or go, or parents change: a cheap key for caches of
    // component lists (the camera, colliders, sprite renderers).
    uint64_t version() const { return version_; }
    // Bumped whenever an object's active state in the hierarchy may have changed (set_active, a new parent),
    // besides version(): for lists of only the active components.
    uint64_t activity() const { return activity_; }

    // First object active in the hierarchy with that name; a name with '/' is a path from a root object.
    SceneObject* find(std::string_view name) const;
    // By path from a root ("Game/Levels/3"), whatever its active state.
    SceneObject* find_path(std::string_view path) const;
    // Objects active in the hierarchy with that tag, in creation order.
    std::vector<SceneObject*> find_with_tag(std::string_view tag) const;
    template <class T>
    T* find_component() const {
        for (auto* o : objects())
            if (o->active_in_hierarchy())
                if (auto* c = o->get_component<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const {
        std::vector<T*> out;
        for (auto* o : objects())
            if (include_inactive || o->active_in_hierarchy())
                for (auto* c : o->get_components<T>()) out.push_back(c);
        return out;
    }

    // Creation order.
    const std::vector<SceneObject*>& objects() const {
        if (dead_) compact();
        return objects_;
    }
    std::vector<SceneObject*> roots() const;

    // One frame of the update loop, in this order: advance the clock; work on the run clock; then, unless the
    // app is paused (and game time then stands still), events held back by a pause, work posted to the main
    // thread; on_start of newcomers; on_frame of active components in scene order; routines that are due;
    // delayed calls that are due. Drawing, the GUI pass and audio are the runtime's.
    void update(float dt);
    void gui_pass();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // Routine bookkeeping behind Component's routine calls.
    void start_routine(Component& owner, std::string_view name, Routine routine);
    void stop_routines(const Component& owner, std::string_view name);
    void stop_routines(const Component& owner);
    bool routine_running(const Component& owner, std::string_view name) const;
    std::size_t routine_count() const;

    void invoke(Component& owner, std::string_view name, float delay, std::function<void()> call);
    void cancel_invoke(const Component& owner, std::string_view name);
    bool is_invoking(const Component& owner, std::string_view name) const;

    // Called by SceneObject; not for game code.
    void on_component_attached(Component& c);
    void on_hierarchy_changed(SceneObject& root_of_change, bool was_active);
    // Called by Component when its rank changes.
    void on_update_rank_changed();

  private:
    void refresh_lists();
    void bump_version();
    void compact() const;  // drops the gaps destroyed objects left in objects_
    void destroy_roots(bool from_back);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    // Creation order, with nullptr where an object was destroyed until compact() closes the gaps.
    mutable std::vector<SceneObject*> objects_;
    mutable std::size_t dead_ = 0;
    mutable uint64_t compactions_ = 0;
    Clock clock_;
    int batch_depth_ = 0;
    uint64_t version_ = 0;
    uint64_t activity_ = 0;
};

}  // namespace engine
