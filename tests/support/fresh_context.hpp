// SPDX-License-Identifier: MIT
// A test's own engine context: every service starts as in a new process (no trace sink, no secrets, an
// empty run clock, the app running), and what the test leaves behind goes with it. Put it first among a
// fixture's members, so that what the fixture makes lives in it:
//     class MyTest : public ::testing::Test {
//         test_support::FreshContext context;
//         engine::Scene scene;
//     };
#pragma once
#include "engine/core/context.hpp"

namespace test_support {

class FreshContext {
  public:
    engine::Context& get() { return context_; }
    // Every service as new again (a test that starts over in the middle); what lives on, such as a scene,
    // is made current again by its owner.
    void restart() { context_.clear(); }

  private:
    engine::Context context_;
    engine::Context::Use use_{context_};
};

}  // namespace test_support
