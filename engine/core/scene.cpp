#include "engine/core/scene.hpp"

#include <algorithm>
#include <iterator>

#include "engine/core/app_pause.hpp"
#include "engine/core/context.hpp"
#include "engine/core/fault.hpp"
#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"

namespace engine {
namespace {

Scene*& current_in(Context& c) {
    return c.get<Scene::Current>(HotState::scene).scene;
}

// Waits are compared with a little slack so that a wait of k frame times is not lost to float rounding
// of the frame time (1/60 is not exact in binary).
constexpr double time_slack = 1e-6;

struct RoutineEntry {
    Component* owner;
    std::string name;
    Routine::Handle handle;
    uint64_t last_frame;  // a routine steps at most once per frame
    bool dead = false;
    bool running = false;  // inside resume(): destroyed only after it yields
};

struct InvokeEntry {
    Component* owner;
    std::string name;
    double due;
    std::function<void()> call;
    bool dead = false;
};

bool due_now(const Routine::promise_type& p, const Clock& clock) {
    switch (p.wait) {
        case WaitKind::frames:
            return clock.frame >= p.wake_frame;
        case WaitKind::seconds:
            return clock.time + time_slack >= p.wake_time;
        case WaitKind::none:
            return true;
    }
    return true;
}

// In a list sorted by key, the components with a rank take the slots that those of their key hold, in rank
// order (equal ranks in the list's order); the others stay where they are.
void place_ranked(std::vector<Component*>& list) {
    std::vector<std::size_t> slots;
    std::vector<Component*> ranked;
    for (std::size_t begin = 0; begin < list.size();) {
        const int32_t key = list[begin] ? list[begin]->update_order : 0;
        std::size_t end = begin;
        slots.clear();
        ranked.clear();
        for (; end < list.size() && (list[end] ? list[end]->update_order : 0) == key; ++end)
            if (list[end] && list[end]->update_rank() >= 0) {
                slots.push_back(end);
                ranked.push_back(list[end]);
            }
        if (ranked.size() > 1) {
            std::stable_sort(ranked.begin(), ranked.end(), [](const Component* a, const Component* b) {
                return a->update_rank() < b->update_rank();
            });
            for (std::size_t i = 0; i < slots.size(); ++i) list[slots[i]] = ranked[i];
        }
        begin = end;
    }
}

}  // namespace

struct Scene::Impl {
    Context* context = nullptr;                       // the one it was made in, whose current scene it may be
    std::vector<std::unique_ptr<SceneObject>> owned;  // alongside Scene::objects_, slot for slot
    uint64_t next_index = 0;
    std::vector<SceneObject*> unplaced;  // made inside the running batch, in creation order

    std::vector<Component*> start_queue;
    std::vector<Component*> starting;  // the queue being run this frame
    std::vector<Component*> frame_list;
    std::vector<Component*> gui_list;
    bool lists_dirty = true;
    std::size_t ranked = 0;  // rank changes so far: while none, the lists skip placing ranked components
    bool in_frame_pass = false, in_gui_pass = false;

    std::vector<RoutineEntry> routines;
    std::size_t live_routines = 0;
    int stepping = 0;  // routine steps on the stack
    bool in_routine_pass = false;
    bool routines_dirty = false;

    std::vector<InvokeEntry> invokes;
    bool in_invoke_pass = false;
    bool invokes_dirty = false;  // some entry is dead: a destroy with nothing to drop walks nothing

    // Components added during a batch to objects placed before it; and the lists of the batches now
    // running their on_create calls, so that a destroy can take its objects out of them.
    std::vector<Component*> batch_attached;
    std::vector<std::vector<SceneObject*>*> batch_lists;
    std::vector<std::vector<Component*>*> batch_components;

    void compact_routines() {
        if (!routines_dirty || stepping > 0 || in_routine_pass) return;
        std::erase_if(routines, [](const RoutineEntry& e) { return e.dead; });
        routines_dirty = false;
    }
    void compact_invokes() {
        if (!invokes_dirty || in_invoke_pass) return;
        std::erase_if(invokes, [](const InvokeEntry& e) { return e.dead; });
        invokes_dirty = false;
    }
    void drop(InvokeEntry& e) {
        e.dead = true;
        invokes_dirty = true;
    }

    void kill(RoutineEntry& e) {
        if (e.dead) return;
        e.dead = true;
        --live_routines;
        routines_dirty = true;
        if (!e.running && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    }

    // Resumes routine `i`; afterwards the entry is dead when it finished, failed or was stopped meanwhile.
    void step(std::size_t i, uint64_t frame) {
        Routine::Handle h = routines[i].handle;
        routines[i].running = true;
        routines[i].last_frame = frame;
        ++stepping;
        h.promise().wait = WaitKind::none;
        h.resume();  // may start other routines: `routines` can move
        --stepping;
        RoutineEntry& e = routines[i];
        e.running = false;
        if (h.done()) {
            if (h.promise().error && !e.dead)
                report_fault(*e.owner, "routine " + e.name + " of " + type_name(*e.owner), h.promise().error);
            kill(e);
        }
        if (e.dead && e.handle) {
            e.handle.destroy();
            e.handle = nullptr;
        }
    }

    // The starts of a frame by update order (equal keys in the order they were queued); each keeps its slot.
    void sort_starting() {
        auto by_order = [](const Component* a, const Component* b) {
            return (a ? a->update_order : 0) < (b ? b->update_order : 0);
        };
        if (!std::is_sorted(starting.begin(), starting.end(), by_order))
            std::stable_sort(starting.begin(), starting.end(), by_order);
        else if (ranked == 0)
            return;
        if (ranked > 0) place_ranked(starting);
        for (std::size_t i = 0; i < starting.size(); ++i)
            if (starting[i]) starting[i]->start_slot_ = i;
    }
    void queue_start(Component* c) {
        c->start_queued_ = true;
        c->start_slot_ = start_queue.size();
        start_queue.push_back(c);
    }

    // Only the lists that can hold `c` are searched, so forgetting a component costs the same in any scene.
    void forget_component(Component* c) {
        if (c->scheduled_) {
            for (auto& e : routines)
                if (e.owner == c) kill(e);
            for (auto& e : invokes)
                if (e.owner == c) drop(e);
        }
        if (c->start_queued_) {
            // The queue being run this frame is last frame's start_queue: the same slots.
            for (auto* q : {&start_queue, &starting})
                if (c->start_slot_ < q->size() && (*q)[c->start_slot_] == c) (*q)[c->start_slot_] = nullptr;
        }
        auto null_out = [c](std::vector<Component*>& v) {
            std::replace(v.begin(), v.end(), c, (Component*)nullptr);
        };
        // Outside their passes the lists are rebuilt before they are used again.
        if (in_frame_pass) null_out(frame_list);
        if (in_gui_pass) null_out(gui_list);
        if (!batch_attached.empty()) null_out(batch_attached);
        for (auto* list : batch_components) null_out(*list);
        lists_dirty = true;
    }
};

Scene::Scene() : impl_(std::make_unique<Impl>()) {
    bump_version();
    impl_->context = &Context::current();
    current_in(*impl_->context) = this;
}

void Scene::bump_version() {
    // Unique across scenes, so a cache keyed by (scene address, version) never mistakes a new scene at the
    // address of a deleted one for it.
    static uint64_t counter = 0;
    version_ = ++counter;
}

Scene::~Scene() {
    for (auto& e : impl_->routines) {
        if (e.handle) e.handle.destroy();
        e.handle = nullptr;
        e.dead = true;
    }
    impl_->routines.clear();
    impl_->invokes.clear();
    destroy_roots(true);
    if (Scene*& c = current_in(*impl_->context); c == this) c = nullptr;
}

void Scene::compact() const {
    auto& owned = impl_->owned;
    std::size_t w = 0;
    for (std::size_t r = 0; r < objects_.size(); ++r) {
        if (!objects_[r]) continue;
        objects_[w] = objects_[r];
        owned[w] = std::move(owned[r]);
        objects_[w]->slot_ = w;
        ++w;
    }
    objects_.resize(w);
    owned.resize(w);
    dead_ = 0;
    ++compactions_;
}

// Components may look at the scene from their destructors (and so close the gaps meanwhile): the walk
// starts again from the end whenever the list was compacted under it.
void Scene::destroy_roots(bool from_back) {
    while (objects_.size() > dead_) {
        uint64_t seen = compactions_;
        const std::size_t n = objects_.size();
        for (std::size_t k = 0; k < n && seen == compactions_; ++k) {
            SceneObject* o = objects_[from_back ? n - 1 - k : k];
            if (!o) continue;
            while (o->parent_) o = o->parent_;
            destroy_object(o);
        }
    }
    compact();
}

void Scene::destroy_all() {
    destroy_roots(false);
}

void Scene::make_current() {
    current_in(*impl_->context) = this;
}

SceneObject* Scene::create_object(std::string name, SceneObject* parent) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = o.get();
    raw->creation_index_ = impl_->next_index++;
    raw->slot_ = objects_.size();
    impl_->owned.push_back(std::move(o));
    objects_.push_back(raw);
    if (batch_depth_ > 0) impl_->unplaced.push_back(raw);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    bump_version();
    if (batch_depth_ == 0) {
        raw->placed_ = true;
        raw->active_in_hierarchy_ = raw->active_self_ && (!parent || parent->active_in_hierarchy_);
    }
    return raw;
}

void Scene::begin_batch() {
    ++batch_depth_;
}

void Scene::end_batch(bool create) {
    if (batch_depth_ == 0) return;
    if (--batch_depth_ > 0) return;
    bump_version();
    Impl& m = *impl_;
    // Place the batch's objects in creation order; a parent is always created before its children.
    std::vector<SceneObject*> placed;
    std::vector<SceneObject*> made;
    made.swap(m.unplaced);
    for (SceneObject* o : made) {
        if (!o) continue;  // destroyed before its batch ended
        o->placed_ = true;
        o->active_in_hierarchy_ = o->active_self_ && (!o->parent_ || o->parent_->active_in_hierarchy_);
        placed.push_back(o);
    }
    std::vector<Component*> attached;
    attached.swap(m.batch_attached);
    if (!create) return;
    m.batch_lists.push_back(&placed);
    m.batch_components.push_back(&attached);
    auto create_one = [&m](Component* c) {
        if (c->created_) return;
        c->created_ = true;
        if (!c->start_queued_ && !c->started_) m.queue_start(c);
        guarded(*c, "on_create", [c] { c->on_create(); });
    };
    // Only this batch's components: a clone made from an on_create is created at once, the rest of the outer
    // batch after it. An on_create may change the hierarchy or add objects: indexes, and the flags read at
    // each step, follow.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SceneObject* o = placed[i];
        for (std::size_t k = 0; o && k < o->components_.size() && o->active_in_hierarchy_; ++k) {
            create_one(o->components_[k].get());
            o = placed[i];  // nulled if it was destroyed meanwhile
        }
    }
    for (std::size_t i = 0; i < attached.size(); ++i)
        if (Component* c = attached[i]; c && c->object_->active_in_hierarchy_) create_one(c);
    m.batch_lists.pop_back();
    m.batch_components.pop_back();
}

void Scene::destroy_object(SceneObject* o) {
    if (!o) return;
    while (!o->children_.empty()) destroy_object(o->children_.back());
    for (auto& c : o->components_) impl_->forget_component(c.get());
    for (auto* list : impl_->batch_lists) std::replace(list->begin(), list->end(), o, (SceneObject*)nullptr);
    if (!o->placed_) std::replace(impl_->unplaced.begin(), impl_->unplaced.end(), o, (SceneObject*)nullptr);
    if (o->parent_) {
        // Searched from the end: a subtree goes last child first.
        auto& siblings = o->parent_->children_;
        auto it = std::find(siblings.rbegin(), siblings.rend(), o);
        if (it != siblings.rend()) siblings.erase(std::next(it).base());
    }
    o->parent_ = nullptr;
    bump_version();
    std::unique_ptr<SceneObject> dying;
    if (o->slot_ < objects_.size() && objects_[o->slot_] == o) {
        objects_[o->slot_] = nullptr;
        ++dead_;
        dying = std::move(impl_->owned[o->slot_]);
    }
    dying.reset();
    impl_->compact_routines();
    impl_->compact_invokes();
}

void Scene::clear_unkept() {
    std::vector<SceneObject*> doomed;
    for (SceneObject* o : objects())
        if (!o->parent_ && !o->kept_) doomed.push_back(o);
    for (SceneObject* o : doomed) destroy_object(o);
}

SceneObject* Scene::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        SceneObject* o = find_path(name);
        return o && o->active_in_hierarchy() ? o : nullptr;
    }
    for (SceneObject* o : objects())
        if (o->active_in_hierarchy_ && o->name_ == name) return o;
    return nullptr;
}

SceneObject* Scene::find_path(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    std::size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (SceneObject* o : objects()) {
        if (o->parent_ || o->name_ != root) continue;
        if (slash == std::string_view::npos) return o;
        if (SceneObject* found = o->find_child(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

std::vector<SceneObject*> Scene::find_with_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : objects())
        if (o->active_in_hierarchy_ && o->tag_ == tag) out.push_back(o);
    return out;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : objects())
        if (!o->parent_) out.push_back(o);
    return out;
}

void Scene::on_component_attached(Component& c) {
    impl_->lists_dirty = true;
    bump_version();
    SceneObject& o = *c.object_;
    if (batch_depth_ > 0 && o.placed_) impl_->batch_attached.push_back(&c);
    if (!o.placed_ || batch_depth_ > 0 || !o.active_in_hierarchy_) return;
    c.created_ = true;
    impl_->queue_start(&c);
    guarded(c, "on_create", [&c] { c.on_create(); });
}

void Scene::on_hierarchy_changed(SceneObject& root, bool /*was_active*/) {
    // No version bump: the component caches hold every component whatever its state, so toggling objects
    // (which games do all the time) never makes them rescan.
    ++activity_;
    // Bring the subtree's components in line with its flags. Idempotent, so an on_create that changes the
    // hierarchy again meanwhile is handled by its own call and by the flags read here.
    if (root.active_in_hierarchy_) {
        for (std::size_t k = 0; k < root.components_.size() && root.active_in_hierarchy_; ++k) {
            Component* c = root.components_[k].get();
            c->ticking_ = c->started_;
            if (!c->created_) {
                c->created_ = true;
                if (!c->start_queued_) impl_->queue_start(c);
                guarded(*c, "on_create", [c] { c->on_create(); });
            } else if (!c->started_ && !c->start_queued_) {
                impl_->queue_start(c);
            }
        }
    } else {
        for (std::size_t k = 0; k < root.components_.size(); ++k) {
            Component* c = root.components_[k].get();
            const bool was_ticking = c->ticking_;
            c->ticking_ = false;
            if (impl_->live_routines > 0) stop_routines(*c);
            if (was_ticking) guarded(*c, "on_disable", [c] { c->on_disable(); });
        }
    }
    for (std::size_t i = 0; i < root.children_.size(); ++i) on_hierarchy_changed(*root.children_[i], false);
}

void Scene::refresh_lists() {
    Impl& m = *impl_;
    m.frame_list.clear();
    m.gui_list.clear();
    for (SceneObject* o : objects())
        for (auto& c : o->components_) {
            if (c->wants_frame) m.frame_list.push_back(c.get());
            if (c->wants_gui) m.gui_list.push_back(c.get());
        }
    auto by_order = [](const Component* a, const Component* b) { return a->update_order < b->update_order; };
    for (auto* list : {&m.frame_list, &m.gui_list}) {
        if (!std::is_sorted(list->begin(), list->end(), by_order))
            std::stable_sort(list->begin(), list->end(), by_order);
        if (m.ranked > 0) place_ranked(*list);
    }
    m.lists_dirty = false;
}

void Scene::on_update_rank_changed() {
    ++impl_->ranked;
    impl_->lists_dirty = true;
}

void Scene::update(float dt) {
    make_current();
    clock_.advance(dt);
    // What covers a paused app runs on the run clock; it may also end the pause (an ad closed).
    RunClock::drain(clock_.run_time);
    if (AppPause::paused()) {
        clock_.delta = 0;  // game time stands still
        return;
    }
    AppPause::deliver_waiting();
    MainThread::drain(clock_.time);
    Impl& m = *impl_;

    if (!m.start_queue.empty()) {
        m.starting.swap(m.start_queue);
        m.sort_starting();
        for (std::size_t i = 0; i < m.starting.size(); ++i) {
            Component* c = m.starting[i];
            if (!c) continue;
            c->start_queued_ = false;
            // One that went inactive before its start waits for its next activation.
            if (!c->object_->active_in_hierarchy_ || c->started_) continue;
            c->started_ = true;
            c->ticking_ = true;
            guarded(*c, "on_start", [c] { c->on_start(); });
        }
        m.starting.clear();
    }

    if (m.lists_dirty) refresh_lists();

    // A component added during this loop is not started yet and is not in the list until the next frame.
    const std::size_t n = m.frame_list.size();
    m.in_frame_pass = true;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m.frame_list[i];
        if (c && c->ticking_) {
            try {
                c->on_frame();
            } catch (...) {
                report_fault(*c, type_name(*c) + ".on_frame", std::current_exception());
            }
        }
    }
    m.in_frame_pass = false;

    if (m.live_routines > 0) {
        m.in_routine_pass = true;
        const std::size_t count = m.routines.size();  // routines started from now on wait for the next frame
        for (std::size_t i = 0; i < count; ++i) {
            RoutineEntry& e = m.routines[i];
            if (e.dead || e.last_frame == clock_.frame || !due_now(e.handle.promise(), clock_)) continue;
            m.step(i, clock_.frame);
        }
        m.in_routine_pass = false;
        m.compact_routines();
    }

    if (!m.invokes.empty()) {
        m.in_invoke_pass = true;
        const std::size_t count = m.invokes.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (m.invokes[i].dead || m.invokes[i].due > clock_.time + time_slack) continue;
            m.drop(m.invokes[i]);
            std::function<void()> call = std::move(m.invokes[i].call);
            Component* owner = m.invokes[i].owner;
            try {
                call();
            } catch (...) {
                report_fault(*owner, "invoke " + m.invokes[i].name + " of " + type_name(*owner),
                             std::current_exception());
            }
        }
        m.in_invoke_pass = false;
        m.compact_invokes();
    }
}

void Scene::gui_pass() {
    Impl& m = *impl_;
    const bool paused = AppPause::paused();
    if (m.lists_dirty) refresh_lists();
    const std::size_t n = m.gui_list.size();
    m.in_gui_pass = true;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m.gui_list[i];
        if (c && c->ticking_ && (!paused || c->gui_while_paused)) guarded(*c, "on_gui", [c] { c->on_gui(); });
    }
    m.in_gui_pass = false;
}

void Scene::start_routine(Component& owner, std::string_view name, Routine routine) {
    if (!routine) return;
    if (!owner.object_ || !owner.object_->active_in_hierarchy_) {
        Log::warning("Routine '" + std::string(name) + "' not started: '" +
                     (owner.object_ ? owner.object_->name() : std::string("?")) + "' is inactive");
        return;
    }
    Impl& m = *impl_;
    owner.scheduled_ = true;
    m.routines.push_back({&owner, std::string(name), routine.release(), clock_.frame});
    ++m.live_routines;
    m.step(m.routines.size() - 1, clock_.frame);
    m.compact_routines();
}

void Scene::stop_routines(const Component& owner, std::string_view name) {
    for (auto& e : impl_->routines)
        if (e.owner == &owner && !e.dead && e.name == name) impl_->kill(e);
    impl_->compact_routines();
}

void Scene::stop_routines(const Component& owner) {
    for (auto& e : impl_->routines)
        if (e.owner == &owner && !e.dead) impl_->kill(e);
    impl_->compact_routines();
}

bool Scene::routine_running(const Component& owner, std::string_view name) const {
    for (auto& e : impl_->routines)
        if (e.owner == &owner && !e.dead && e.name == name) return true;
    return false;
}

std::size_t Scene::routine_count() const {
    return impl_->live_routines;
}

void Scene::invoke(Component& owner, std::string_view name, float delay, std::function<void()> call) {
    if (!call) return;
    owner.scheduled_ = true;
    impl_->invokes.push_back(
        {&owner, std::string(name), clock_.time + static_cast<double>(delay), std::move(call)});
}

void Scene::cancel_invoke(const Component& owner, std::string_view name) {
    for (auto& e : impl_->invokes)
        if (e.owner == &owner && e.name == name) impl_->drop(e);
    impl_->compact_invokes();
}

bool Scene::is_invoking(const Component& owner, std::string_view name) const {
    for (auto& e : impl_->invokes)
        if (e.owner == &owner && !e.dead && e.name == name) return true;
    return false;
}

}  // namespace engine
