/*
 * Holds the one Extensions object, created on the first call.
 */
#include "app/extensions.hpp"

namespace mobgates {

Extensions& extensions() {
    static Extensions ext;
    return ext;
}

}  // namespace mobgates
