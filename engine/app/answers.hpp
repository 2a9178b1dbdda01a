// SPDX-License-Identifier: MIT
// Scripted answers to native dialogs in headless runs ("answer quit 1", "answer popup -99"): the input
// script pushes them, the simulated dialog takes the oldest one of its kind.
#pragma once
#include <optional>
#include <string_view>

namespace engine {

class Answers {
  public:
    static void push(std::string_view kind, int value);
    static std::optional<int> take(std::string_view kind);
    static void clear();
};

}  // namespace engine
