#include "engine/app/storage.hpp"

#include <atomic>

namespace engine {
namespace {
std::atomic<Storage::Listener> listener{nullptr};
}

void Storage::set_listener(Listener l) {
    listener.store(l);
}

void Storage::committed() {
    if (Listener l = listener.load()) l();
}

}  // namespace engine
