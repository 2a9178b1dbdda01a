// SPDX-License-Identifier: MIT
// An input script from any bytes: parsed, and what parses is played against an empty scene at times from 0
// to far beyond any run.
#include "engine/backend/headless/input_script.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/main_thread.hpp"
#include "engine/core/scene.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool ready = [] {
        fuzz::register_everything();
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ScriptParse p = engine::parse_input_script(text, "fuzz.txt");
    if (!p) {
        if (p.error.empty()) __builtin_trap();
        return 0;
    }
    engine::Scene scene;
    scene.make_current();
    engine::InputScript script(p.events, scene, "fuzz.txt");
    engine::InputState state;
    uint64_t frame = 1;
    for (double t : {0.0, 0.5, 1.0, 60.0, 1e6, 1e300}) {
        script.before_frame(frame++, t, state);
        // What the frame would run: the errors the script reported for it.
        engine::MainThread::drain(t);
    }
    engine::MainThread::clear();
    return 0;
}
