#include "ads/site_address.hpp"

namespace ads {

std::string site_page(std::string_view site, std::string_view path) {
    std::size_t tail = site.find_first_of("?#");
    if (tail == std::string_view::npos) tail = site.size();
    std::string out(site.substr(0, tail));
    out += path;
    out += site.substr(tail);
    return out;
}

}  // namespace ads
