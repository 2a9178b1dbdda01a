#include "ads/site_address.hpp"

namespace ads {

std::string site_page(std::string_view site, std::string_view path) {
    std::size_t tail = site.find_first_of("?#");
    if (tail == std::string_view::npos) tail = site.size();
    std::string_view base = site.substr(0, tail);
    // "https://qiro.example/" and "https://qiro.example" name the same site: one slash between the two.
    if (base.ends_with('/') && path.starts_with('/')) base.remove_suffix(1);
    std::string out(base);
    out += path;
    out += site.substr(tail);
    return out;
}

}  // namespace ads
