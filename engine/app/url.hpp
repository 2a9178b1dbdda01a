// SPDX-License-Identifier: MIT
// Pieces of addresses built from outside text (a developer name, a package identifier).
#pragma once
#include <string>
#include <string_view>

namespace engine {

// Every byte but the unreserved characters (letters, digits, '-', '.', '_', '~') as %XX, so that a name
// with '&', '#', '?', '+', '%' or a blank stays one value of a query or one segment of a path.
std::string percent_encode(std::string_view text);

}  // namespace engine
