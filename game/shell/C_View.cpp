#include "game/shell/C_View.hpp"

#include <stdexcept>
#include <string>

#include "ads/facade/QFirebase.hpp"
#include "ads/facade/QiroManager.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Fader.hpp"
#include "game/shell/C_Game.hpp"
#include "game/shell/C_Locas.hpp"

namespace {

using Button = C_Enums::Button;
using Scena = C_Enums::Scena;

constexpr int32_t kSoundButton = 0;
constexpr int32_t kSoundLevel = 1;

auto button_handler(C_View* _view) {
    return C_Events::ButtonClick::Handler::bind<&C_View::OnButtonClick>(_view);
}
auto scena_handler(C_View* _view) {
    return C_Fader::NextScena::Handler::bind<&C_View::OnNextScena>(_view);
}

template <class T>
T& required(T* _ref, const C_View& _view, const char* _field) {
    if (!_ref) throw std::runtime_error("C_View on '" + _view.object().path() + "' has no " + _field);
    return *_ref;
}

}  // namespace

// The subscriptions last as long as the controller (its connections); a later scene must not reach a
// destroyed one.
C_View::~C_View() = default;

void C_View::on_start() {
    try {
        required(mh_objMenu, *this, "menu (mh_objMenu)").set_active(true);
        m_subscriptions += C_Events::E_ButtonClick.connect(button_handler(this));
        m_subscriptions += C_Fader::E_NextScena.connect(scena_handler(this));
        f_InitAll();
        // Its button would only refuse, and a bot would wait for a round that never comes.
        if (m_levelAsked &&
            (*m_levelAsked < 0 || static_cast<size_t>(*m_levelAsked) >= C_Locas::mm_locas.size()))
            throw std::runtime_error("--level " + std::to_string(*m_levelAsked) +
                                     ": the scene has no level " + std::to_string(*m_levelAsked) +
                                     "; its levels are 0 ... " +
                                     std::to_string(static_cast<int>(C_Locas::mm_locas.size()) - 1));
    } catch (...) {
        // Half started, the game would play on a scene it could not read: the run ends at its error.
        engine::App::stop_on_fault();
        throw;
    }
    // Only the call that creates the ad service yields no instance: the start-up analytics go out once.
    if (!QiroManager::getInstance()) QFirebase::Init();
    if (m_startLevel && *m_startLevel >= 0 && *m_startLevel <= 5)
        OnButtonClick(static_cast<Button>(static_cast<int32_t>(Button::goLev_0) + *m_startLevel));
}

void C_View::on_frame() {
    if (!required(mh_objMenu, *this, "menu (mh_objMenu)").active_self() &&
        engine::Input::get_key_down(engine::KeyCode::escape))
        OnButtonClick(Button::goMenu);
}

void C_View::f_InitAll() {
    C_Locas::f_Init();
    C_Mobs::f_Init();
    C_Audio::f_Init();
}

void C_View::OnButtonClick(C_Enums::Button _button) {
    // A facade that is not there yet (start-up aborted before creating it) is skipped, not dereferenced.
    auto facade = [] { return QiroManager::getInstance(); };
    switch (_button) {
        case Button::goQuit:
            C_Audio::f_PlaySound(kSoundButton);
            if (auto* f = facade()) f->AppTryQuit();
            break;
        case Button::goBack:
        case Button::goMenu:
            C_Audio::f_PlaySound(kSoundButton);
            if (auto* f = facade()) f->InterstitialShow();
            C_Fader::f_Start(Scena::menu);
            break;
        case Button::goQiro:
            C_Audio::f_PlaySound(kSoundButton);
            if (auto* f = facade()) f->OpenSite();
            break;
        case Button::goGoogle:
            C_Audio::f_PlaySound(kSoundButton);
            if (auto* f = facade()) f->RateApp();
            break;
        case Button::goLev_0:
        case Button::goLev_1:
        case Button::goLev_2:
        case Button::goLev_3:
        case Button::goLev_4:
        case Button::goLev_5:
            C_Audio::f_PlaySound(kSoundLevel);
            C_Locas::f_SetLocaActive(static_cast<int32_t>(_button) - static_cast<int32_t>(Button::goLev_0));
            C_Fader::f_Start(Scena::game);
            break;
        case Button::goRePlay:
            C_Audio::f_PlaySound(kSoundButton);
            if (auto* f = facade()) f->InterstitialShow();
            C_Fader::f_Start(Scena::game);
            break;
        case Button::admob:
        default:
            break;
    }
}

void C_View::OnNextScena(C_Enums::Scena _scenaNext) {
    required(mc_finish, *this, "finish panel (mc_finish)").f_FinishHide();
    if (_scenaNext == Scena::game) {
        required(mh_objMenu, *this, "menu (mh_objMenu)").set_active(false);
        required(mc_game, *this, "game root (mc_game)").f_Show();
    } else if (_scenaNext == Scena::menu) {
        required(mc_game, *this, "game root (mc_game)").f_Hide();
        required(mh_objMenu, *this, "menu (mh_objMenu)").set_active(true);
    }
}
