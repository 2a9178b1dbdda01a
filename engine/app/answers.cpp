/*
 * Keeps integers in first-in, first-out queues, one per kind, in an AnswerState taken from the
 * current Context; push, take and clear each hold its mutex while they touch the queues.
 */
#include "engine/app/answers.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "engine/core/context.hpp"

namespace engine {
namespace {
struct AnswerState {
    std::mutex mutex;
    std::map<std::string, std::deque<int>, std::less<>> queues;
};
AnswerState& state() {
    return Context::current().get<AnswerState>();
}
}  // namespace

void Answers::push(std::string_view kind, int value) {
    AnswerState& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.queues.find(kind);
    if (it == s.queues.end()) it = s.queues.emplace(std::string(kind), std::deque<int>{}).first;
    it->second.push_back(value);
}

std::optional<int> Answers::take(std::string_view kind) {
    AnswerState& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.queues.find(kind);
    // A queue emptied by earlier takes stays in the map, so an unknown kind and a drained one both
    // give nullopt.
    if (it == s.queues.end() || it->second.empty()) return std::nullopt;
    int v = it->second.front();
    it->second.pop_front();
    return v;
}

void Answers::clear() {
    AnswerState& s = state();
    std::lock_guard lock(s.mutex);
    s.queues.clear();
}

}  // namespace engine
