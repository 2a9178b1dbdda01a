// SPDX-License-Identifier: MIT
// An --ads-sim file from any bytes: read as the command reads it, by the ad network and by the Java side. A
// bad file is one runtime_error saying what and where; anything else escaping is a fault.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "sdk/java/qiroads/qiro_sdk.hpp"
#include "sdk/mobile_ads/simulation.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    auto file = fuzz::write_scratch("ads_sim.json", data, size);
    try {
        sdk::mobile_ads::Simulation::load_file(file);
        (void)sdk::mobile_ads::Simulation::behaviour("ca-app-pub-3940256099942544/6300978111");
        // The file parsed, so the Java side's reading of it may fail only on what it holds.
        (void)sdk::java::qiroads::settings_from_json(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error& e) {
        if (!*e.what()) __builtin_trap();
    }
    sdk::mobile_ads::Simulation::reset();
    return 0;
}
