// SPDX-License-Identifier: MIT
// The plugin start path of the facade: Init hands the configuration to the plugin facade, and OnGetInstance,
// called once the native side is ready, sends the rest of the set-up in the order the SDK expects it.
#include "ads/facade/QManager.hpp"
#include "ads/plugin/platforms/QPlatform.hpp"
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace QiroPlugin::Support {

void QManager::Init(Platforms::OnAppTryQuit _onAppTryQuit) {
    Platforms::QPlatform* platform = Platforms::QPlatform::getInstance();
    auto onGetInstance = Platforms::OnGetInstance::bind<&QManager::OnGetInstance>(this);
    if (!platform->InitPlatform(onGetInstance, _onAppTryQuit, m_qiroAdsAccountId, m_qiroAdsToken,
                                engine::App::identifier(), m_isCOPPA, m_isTesting))
        engine::Log::error("InitPlatform = ERROR");
}

void QManager::OnGetInstance() {
    Platforms::QPlatform* platform = Platforms::QPlatform::getInstance();
    platform->SetNotifier(&transform(), m_isBannerNotifier, m_isInterstitialNotifier, m_isRewardNotifier);
    platform->ScenarioInit();
    // The makers' own advertising comes last here, unlike the field order.
    platform->SetNetworksParams(m_isAdmob, m_isFacebook, m_isNuvexAds, m_isCrossPromotion, m_isExchange,
                                m_isQiroAdvertising);
    platform->SetAdUnitData(m_admobAppId, m_facebookAppId, &object());
    platform->CreateBannerXml(m_bannerStartAwake, static_cast<int32_t>(m_bannerGravity), m_bannerIsBackgraund,
                              m_bannerBackgraungColor);
    platform->Start();
}

}  // namespace QiroPlugin::Support
