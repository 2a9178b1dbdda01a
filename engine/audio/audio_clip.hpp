// SPDX-License-Identifier: MIT
// A sound by resource path ("Audio/0_but" -> assets/Audio/0_but.wav or .ogg). The backend decodes it.
#pragma once
#include <string>

namespace engine {

struct AudioClip {
    std::string path;              // resource path
    std::string file;              // file on disk
    void* backend_data = nullptr;  // owned by the audio backend
};

}  // namespace engine
