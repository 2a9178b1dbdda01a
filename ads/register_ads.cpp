#include "ads/register_ads.hpp"

void register_ads_components(engine::scene_io::Registry& reg) { (void)reg; }
