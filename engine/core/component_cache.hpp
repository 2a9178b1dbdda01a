// SPDX-License-Identifier: MIT
// A list of the scene's components of one type, rebuilt only when the scene's objects or components change
// (Scene::version). Lets the camera, the ray test and drawing avoid scanning every component each call.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/scene.hpp"

namespace engine {

template <class T>
class ComponentCache {
  public:
    // Every T in the scene, in scene order, active or not.
    const std::vector<T*>& get(const Scene& scene) {
        if (&scene != scene_ || scene.version() != version_) {
            list_.clear();
            for (SceneObject* o : scene.objects())
                for (auto& c : o->components())
                    if (auto* t = dynamic_cast<T*>(c.get())) list_.push_back(t);
            scene_ = &scene;
            version_ = scene.version();
        }
        return list_;
    }

  private:
    const Scene* scene_ = nullptr;
    uint64_t version_ = 0;
    std::vector<T*> list_;
};

}  // namespace engine
