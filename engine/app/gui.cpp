#include "engine/app/gui.hpp"

#include "engine/app/runtime.hpp"
#include "engine/core/context.hpp"
#include "engine/input/input.hpp"

namespace engine {
namespace {

// The rectangle the primary pointer went down in, while that press lasts.
struct Press {
    bool active = false;
    Rect rect{};
    uint64_t frame = 0;  // frame in which the press ended (pointer up), so it is forgotten the frame after
};
Press& press() {
    return Context::current().get<Press>();
}

void add(DrawGui::Kind kind, Rect r, std::string_view text, bool pressed) {
    Runtime* rt = Runtime::current();
    if (!rt || !rt->drawing()) return;
    rt->draw_list().add_gui(kind, r, text, pressed);
}

uint64_t this_frame() {
    Scene* s = Scene::current();
    return s ? s->clock().frame : 0;
}

}  // namespace

bool Gui::button(Rect r, std::string_view label) {
    return button(r, label, Input::state());
}

bool Gui::button(Rect r, std::string_view label, const InputState& in) {
    Press& p = press();
    const uint64_t frame = this_frame();
    const Vec2 at = in.pointer_position;
    // A press that ended in an earlier frame, or a pointer no longer held, is over.
    if (p.active && p.frame != 0 && p.frame != frame) p.active = false;
    if (in.pointer_down) {
        if (r.contains(at)) {
            p.active = true;
            p.rect = r;
            p.frame = 0;
        } else if (p.active && p.rect == r) {
            p.active = false;
        }
    }
    bool mine = p.active && p.rect == r;
    bool clicked = false;
    if (mine && in.pointer_up) {
        clicked = r.contains(at);
        p.frame = frame;  // the press ends with this frame
    }
    add(DrawGui::Kind::button, r, label, mine && in.pointer_held && r.contains(at));
    return clicked;
}

void Gui::label(Rect r, std::string_view text) {
    add(DrawGui::Kind::label, r, text, false);
}

void Gui::box(Rect r, std::string_view text) {
    add(DrawGui::Kind::box, r, text, false);
}

void Gui::panel(Rect r, std::string_view text) {
    add(DrawGui::Kind::panel, r, text, false);
}

}  // namespace engine
