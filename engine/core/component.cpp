/*
 * Forwards a component's routine and delayed-call requests to the scene of its object, passing
 * itself along with the name so that the scene can tell owners apart. These calls go through
 * object_ unchecked, so the component must be attached first.
 */
#include "engine/core/component.hpp"

#include "engine/core/scene.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}
bool Component::active_in_hierarchy() const {
    // False, not a crash, while no object is set.
    return object_ && object_->active_in_hierarchy();
}

void Component::set_update_rank(int32_t rank) {
    if (rank == update_rank_) return;
    update_rank_ = rank;
    // Without an object only the rank is stored, so it can be set before attaching; an unchanged
    // rank never reaches the scene.
    if (object_) scene().on_update_rank_changed();
}

void Component::start_routine(std::string_view name, Routine routine) {
    scene().start_routine(*this, name, std::move(routine));
}
void Component::stop_routine(std::string_view name) {
    scene().stop_routines(*this, name);
}
void Component::stop_all_routines() {
    scene().stop_routines(*this);
}
bool Component::routine_running(std::string_view name) const {
    return scene().routine_running(*this, name);
}

void Component::invoke(std::string_view name, float delay, std::function<void()> call) {
    scene().invoke(*this, name, delay, std::move(call));
}
void Component::cancel_invoke(std::string_view name) {
    scene().cancel_invoke(*this, name);
}
bool Component::is_invoking(std::string_view name) const {
    return scene().is_invoking(*this, name);
}

}  // namespace engine
