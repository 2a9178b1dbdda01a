#include "game/play/C_Pause.hpp"

#include "game/audio/C_Audio.hpp"
#include "game/play/C_Finish.hpp"
#include "game/play/C_Mobs.hpp"
#include "game/shell/C_Events.hpp"
#include "game/shell/C_Fader.hpp"

namespace {
constexpr int32_t kSoundButton = 0;

auto button_handler(C_Pause* _pause) {
    return C_Events::ButtonClick::Handler::bind<&C_Pause::OnButtonClick>(_pause);
}
auto scena_handler(C_Pause* _pause) {
    return C_Fader::NextScena::Handler::bind<&C_Pause::OnNextScena>(_pause);
}
}  // namespace

C_Pause::~C_Pause() {
    m_paused = false;
}

void C_Pause::on_start() {
    m_paused = false;
    if (mh_panel) mh_panel->set_active(false);
    m_subscriptions += C_Events::E_ButtonClick.connect(button_handler(this));
    m_subscriptions += C_Fader::E_NextScena.connect(scena_handler(this));
    f_ShowSoundState();
}

bool C_Pause::f_isFinishOpen() const {
    return mc_finish && mc_finish->mh_objFinish && mc_finish->mh_objFinish->active_self();
}

void C_Pause::on_frame() {
    // The button belongs to a round in play: not over the menu, the finish panel or the open panel.
    if (mh_button) mh_button->set_active(C_Mobs::f_isRoundShown() && !f_isFinishOpen() && !m_paused);
}

void C_Pause::f_Open() {
    // A press on the button just before the round closed clicks after the panel has opened: a round that
    // is over has nothing to pause.
    if (m_paused || !C_Mobs::f_isRoundShown() || f_isFinishOpen()) return;
    m_paused = true;
    f_ShowSoundState();
    if (mh_panel) mh_panel->set_active(true);
    if (mh_button) mh_button->set_active(false);
}

void C_Pause::f_Close() {
    m_paused = false;
    if (mh_panel) mh_panel->set_active(false);
}

void C_Pause::f_ShowSoundState() {
    if (mh_soundSpRen) mh_soundSpRen->set_sprite(C_Audio::m_soundOn ? mp_soundOn : mp_soundOff);
}

void C_Pause::OnButtonClick(C_Enums::Button _button) {
    switch (_button) {
        case C_Enums::Button::goPause:
            C_Audio::f_PlaySound(kSoundButton);
            f_Open();
            break;
        case C_Enums::Button::goResume:
            C_Audio::f_PlaySound(kSoundButton);
            f_Close();
            break;
        case C_Enums::Button::goSound:
            // The click is heard on the side of sound on: before turning it off, after turning it on.
            if (C_Audio::m_soundOn) C_Audio::f_PlaySound(kSoundButton);
            C_Audio::f_SetSoundOn(!C_Audio::m_soundOn);
            if (C_Audio::m_soundOn) C_Audio::f_PlaySound(kSoundButton);
            f_ShowSoundState();
            break;
        default:
            break;  // the menu button of the panel is the scene controller's goMenu
    }
}

void C_Pause::OnNextScena(C_Enums::Scena /*_scena*/) {
    // Leaving for the menu (or any switch) ends the pause: the next round starts running.
    f_Close();
}
