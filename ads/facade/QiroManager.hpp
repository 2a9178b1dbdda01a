#pragma once
#include "ads/facade/QManager.hpp"

class QiroManager : public QiroPlugin::Support::QManager {
public:
    // The first call creates the ad service and yields no instance; later calls yield it.
    static QiroManager* getInstance();

private:
    static QiroManager* mc_this;
};
