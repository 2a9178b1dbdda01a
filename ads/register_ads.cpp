/*
 * Gathers the component types and command extensions of both ad layers behind two calls.
 */
#include "ads/register_ads.hpp"

#include "ads/report/AdsReport.hpp"

void register_admob_components(engine::scene_io::Registry& reg);  // ads/facade, ads/admob_only, sdk stand-ins
void install_admob_extensions(engine::Extensions& ext);
void register_plugin_components(engine::scene_io::Registry& reg);  // ads/plugin
void install_plugin_extensions(engine::Extensions& ext);

void register_ads_components(engine::scene_io::Registry& reg) {
    register_admob_components(reg);
    register_plugin_components(reg);
}
void install_ads_extensions(engine::Extensions& ext) {
    install_admob_extensions(ext);
    install_plugin_extensions(ext);
    // Comes last, so the report's hooks stand behind those the two layers have added to the same
    // lists.
    ads::install_ads_report(ext);
}
