// Stand-in facade until the ad layer lands: the operations the game calls, each only logged.
#pragma once
#include "engine/core/component.hpp"

namespace QiroPlugin::Support {

class QManager : public engine::Component {
public:
    void AppTryQuit();
    void InterstitialShow();
    void OpenSite();
    void RateApp();
};

}  // namespace QiroPlugin::Support
