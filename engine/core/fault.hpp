// SPDX-License-Identifier: MIT
// The fault boundary shared by the scene's phases, routines and delayed calls: what is thrown there is logged
// at error level with the component type and the object's name, and the frame goes on.
#pragma once
#include <exception>
#include <string>
#include <string_view>

namespace engine {

class Component;

// "C_Mobs" for a component of that type (namespaces kept: "engine::Camera").
std::string type_name(const Component& c);
// Logs "Exception in <what> on '<object>': <message>".
void report_fault(const Component& c, std::string_view what, std::exception_ptr error);

// Runs `f`, reporting whatever it throws as a fault of `c` in `what` ("C_Mobs.on_frame").
template <class F>
void guarded(const Component& c, const char* phase, F&& f) {
    try {
        f();
    } catch (...) {
        report_fault(c, type_name(c) + "." + phase, std::current_exception());
    }
}

}  // namespace engine
