// SPDX-License-Identifier: MIT
// The app's page on the makers' site: the site's address with a path of the app's appended. A site address
// that carries a query or a fragment ("https://qiro.example/?ref=game") keeps it after the path, so the
// page is still the app's and the query still the site's; a site address ending in '/' gets no second one.
#pragma once
#include <string>
#include <string_view>

namespace ads {

std::string site_page(std::string_view site, std::string_view path);

}  // namespace ads
