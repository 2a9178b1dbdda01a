/*
 * Gives Init a quit callback bound to this object, which passes each answer to the QiroManager
 * instance if one exists.
 */
#include "ads/plugin/main/QPluginStart.hpp"

#include "ads/facade/QiroManager.hpp"

namespace QiroPlugin::Main {

void QPluginStart::on_start() {
    Init(Platforms::OnAppTryQuit::bind<&QPluginStart::OnAppTryQuit>(this));
}

void QPluginStart::OnAppTryQuit(int32_t _answer) {
    if (QiroManager* q = QiroManager::getInstance()) q->OnAppTryQuit(_answer);
}

}  // namespace QiroPlugin::Main
