// SPDX-License-Identifier: MIT
// A test panel: fourteen immediate-mode buttons, each calling one operation of the ad facade, and log lines
// for the pop-up and rewarded-video answers. Sizes come from the screen once, at creation.
#pragma once
#include <cstdint>
#include <string>

#include "ads/facade/QManager.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace QiroPlugin::Main {

class GuiExample : public engine::Component {
  public:
    GuiExample() {
        wants_frame = false;
        wants_gui = true;
    }

    void on_create() override;
    void on_gui() override;

    void OnPopupsShow(std::string _callBackPopupsParams, int32_t _butClick);
    void OnRewarded(bool _isRewarded, std::string _key, std::string _value);

    // The button sizes from the screen size now (on_create does this once).
    void ComputeLayout();
    // Where button `index` (0..13, drawing order) sits; `label` receives its text.
    engine::Rect ButtonRect(int index, const char** label = nullptr) const;
    static constexpr int kButtons = 14;

  private:
    void Press(int index);

    int32_t m_width = 0;
    int32_t m_height = 0;
    // Kept with the panel's other settings, though no layout or button reads them.
    [[maybe_unused]] int32_t m_widthSpace = 0;
    int32_t m_heightSpace = 0;
    [[maybe_unused]] Support::QManager::BannerGravity m_bannerGravity =
        Support::QManager::BannerGravity::Bottom;
    [[maybe_unused]] bool m_isBannerBackgraund = false;
};

}  // namespace QiroPlugin::Main
