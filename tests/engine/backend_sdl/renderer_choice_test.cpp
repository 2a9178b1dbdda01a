/*
 * Checks how the text of the renderer flag becomes a mode, and how the automatic mode settles on
 * GPU or software from the driver setting, the presence of a GPU device and the GL renderer's
 * name.
 */
#include "engine/backend/sdl/renderer_choice.hpp"

#include <gtest/gtest.h>

namespace {

using engine::sdl::RendererMode;

TEST(RendererChoice, FlagValues) {
    EXPECT_EQ(engine::sdl::parse_renderer_mode("auto"), RendererMode::automatic);
    EXPECT_EQ(engine::sdl::parse_renderer_mode("gpu"), RendererMode::gpu);
    EXPECT_EQ(engine::sdl::parse_renderer_mode("software"), RendererMode::software);
    // Names match in lower case only, and an empty text gives no mode rather than a default.
    EXPECT_FALSE(engine::sdl::parse_renderer_mode("GPU"));
    EXPECT_FALSE(engine::sdl::parse_renderer_mode(""));
}

TEST(RendererChoice, AutomaticFollowsWhatTheMachineOffers) {
    struct {
        const char* driver_env;
        bool gpu_device;
        const char* gl;
        RendererMode want;
    } cases[] = {
        {"", false, "", RendererMode::software},  // no device node: no GPU at all
        {"", true, "llvmpipe (LLVM 15.0.6, 256 bits)", RendererMode::software},
        {"", true, "softpipe", RendererMode::software},
        {"", true, "Mesa DRI swrast", RendererMode::software},
        {"", true, "Software Rasterizer", RendererMode::software},
        {"", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", RendererMode::gpu},
        {"", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RendererMode::gpu},
        // The person running it has the last word.
        {"software", true, "AMD Radeon", RendererMode::software},
        {"opengl", false, "", RendererMode::gpu},
    };
    // One real GPU's name also contains LLVM, as the llvmpipe one does, so that word alone must
    // not lead to software.
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(engine::sdl::resolve_automatic(c.driver_env, c.gpu_device, c.gl, why), c.want)
            << c.driver_env << " / " << c.gpu_device << " / " << c.gl;
        // A reason is expected with either outcome, also when the driver setting decided.
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
