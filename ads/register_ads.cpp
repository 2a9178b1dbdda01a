#include "ads/register_ads.hpp"

// The ad manager (admob_only) and the plugin each add their part here.
void register_ads_components(engine::scene_io::Registry& reg) { (void)reg; }
void install_ads_extensions(mobgates::Extensions& ext) { (void)ext; }
