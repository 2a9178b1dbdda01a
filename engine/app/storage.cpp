/*
 * Keeps one listener per context in an atomic, so one thread can report a commit while another
 * sets or clears the listener.
 */
#include "engine/app/storage.hpp"

#include <atomic>

#include "engine/core/context.hpp"

namespace engine {
namespace {
struct StorageState {
    std::atomic<Storage::Listener> listener{nullptr};
};
std::atomic<Storage::Listener>& listener() {
    return Context::current().get<StorageState>().listener;
}
}  // namespace

void Storage::set_listener(Listener l) {
    listener().store(l);
}

void Storage::committed() {
    if (Listener l = listener().load()) l();
}

}  // namespace engine
