// The plugin start path of QManager. Nothing in the game's flow calls Init; this minimal form is replaced
// by the plugin's own.
#include "ads/facade/QManager.hpp"

namespace QiroPlugin::Support {

void QManager::Init(Platforms::OnAppTryQuit _onAppTryQuit) {
    (void)_onAppTryQuit;
}

void QManager::OnGetInstance() {}

}  // namespace QiroPlugin::Support
