// SPDX-License-Identifier: MIT
// Behaviour attached to a scene object. Phases: on_create once when the object is first active after a load
// or clone (or when added to an active object); on_start once, at the start of the next frame, after every
// on_create of the same load; on_frame each frame while active in the hierarchy; on_gui in the GUI pass.
// A fault thrown from a phase or a routine step is caught by the scene, logged at error level with the
// object's name, and the frame goes on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/routine.hpp"

namespace engine {

class SceneObject;
class Scene;
class Transform;

class Component {
  public:
    virtual ~Component();

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    bool active_in_hierarchy() const;

    template <class T>
    T* get_component() const;

    virtual void on_create() {}
    virtual void on_start() {}
    virtual void on_frame() {}
    virtual void on_gui() {}
    // When the object leaves the active hierarchy after this component has started; its routines are already
    // stopped, so this is where a component puts back what a routine cut short would have restored.
    virtual void on_disable() {}
    // Set false in a constructor for components without on_frame / on_gui work, so the frame loop skips them.
    bool wants_frame = true;
    bool wants_gui = false;
    // on_gui goes on while the app is paused (engine/core/app_pause.hpp): for what covers the app.
    bool gui_while_paused = false;
    // Where the component's on_start, on_frame and on_gui run among the others': lower first, equal ones in
    // their scene's order. A type sets its key in its constructor when the game depends on it (the touch
    // handler before what shows the press); a scene file may set it per component ("order": N).
    int32_t update_order = 0;
    // Among components of one key, those given a rank (0 or more) keep the places their scene gives them
    // but take them in rank order: a set the game numbers (the mobs by id) runs in its own order wherever a
    // file puts its members. -1: no rank, the scene's order.
    void set_update_rank(int32_t rank);
    int32_t update_rank() const { return update_rank_; }

    // Stepped routines, started and stopped by name. Starting runs the first step inside this call.
    // Stopping a name ends every running instance of it; several instances may run at once. A routine
    // steps at most once a frame; one started on an object inactive in the hierarchy is refused (warning).
    void start_routine(std::string_view name, Routine routine);
    void stop_routine(std::string_view name);
    void stop_all_routines();
    bool routine_running(std::string_view name) const;

    // A call by name after `delay` seconds of game time (runs after the routines of the frame it falls due
    // in). Unlike routines, it still runs when the object has gone inactive meanwhile.
    void invoke(std::string_view name, float delay, std::function<void()> call);
    void cancel_invoke(std::string_view name);
    bool is_invoking(std::string_view name) const;

    bool created() const { return created_; }
    bool started() const { return started_; }

  private:
    friend class Scene;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    bool created_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    std::size_t start_slot_ = 0;  // its place in the start queue while start_queued_
    int32_t update_rank_ = -1;
    bool scheduled_ = false;  // has started a routine or an invoke at some time
    // Started and on an object active in the hierarchy: the frame loop tests only this flag.
    bool ticking_ = false;
};

}  // namespace engine

#include "engine/core/scene_object.hpp"

namespace engine {
template <class T>
T* Component::get_component() const {
    return object_->get_component<T>();
}
}  // namespace engine
