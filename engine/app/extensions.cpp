/*
 * Holds one Extensions object, built on the first call and shared by callers.
 */
#include "engine/app/extensions.hpp"

namespace engine {

Extensions& extensions() {
    static Extensions ext;
    return ext;
}

}  // namespace engine
