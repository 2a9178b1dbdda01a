#include "game/play/C_Finish.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/app/prefs.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "game/audio/C_Audio.hpp"

namespace {
[[noreturn]] void fault(const engine::Component& c, const std::string& what) {
    throw std::runtime_error("C_Finish on " + c.object().path() + ": " + what);
}

constexpr float m_growDelay = 0.13f;  // seconds before the background starts to grow
constexpr int32_t m_maxDrawn = 999;   // three digit renderers
constexpr int32_t m_soundShow = 5;    // "Audio/5_finShow"
}  // namespace

int32_t C_Finish::f_GetResult() {
    // Raised in one step inside the store, so another process sharing it (a widget, a second window) cannot
    // write between the comparison and the write and lower it.
    std::string error;
    std::optional<int32_t> stored = engine::Prefs::raise_int(m_keyResult, m_countMobsEnd, &error);
    m_bestSaved = stored.has_value();
    // A store that refused the write still shows this round as the best it knows of.
    m_bestShown = stored ? *stored : std::max(m_countMobsEnd, engine::Prefs::get_int(m_keyResult, 0));
    if (!stored)
        engine::Log::warning("C_Finish: the best result " + std::to_string(m_bestShown) +
                             " is shown but not stored: " + error);
    return m_bestShown;
}

void C_Finish::f_SetNumber(std::vector<engine::SpriteRenderer*>& _mmNumbersSpRen, int32_t _result) {
    if (_mmNumbersSpRen.size() < 3 || !_mmNumbersSpRen[0] || !_mmNumbersSpRen[1] || !_mmNumbersSpRen[2])
        fault(*this, "a row needs three digit renderers");
    if (mm_numbers.size() < 10) fault(*this, "mm_numbers needs the ten digit sprites");
    // A stored best outside what three digits hold (an edited or damaged store) is drawn at the nearest end
    // rather than indexing past the digit table.
    const int32_t value = std::clamp(_result, 0, m_maxDrawn);
    engine::SpriteRenderer& r0 = *_mmNumbersSpRen[0];
    engine::SpriteRenderer& r1 = *_mmNumbersSpRen[1];
    engine::SpriteRenderer& r2 = *_mmNumbersSpRen[2];
    r2.set_sprite(value >= 100 ? mm_numbers[static_cast<size_t>(value / 100)] : nullptr);
    const int32_t w = value % 100;
    if (w >= 10)
        r1.set_sprite(mm_numbers[static_cast<size_t>(w / 10)]);
    else
        r1.set_sprite(r2.sprite() ? mm_numbers[0] : nullptr);
    const int32_t units = value % 10;
    if (units > 0)
        r0.set_sprite(mm_numbers[static_cast<size_t>(units)]);
    else
        r0.set_sprite(r1.sprite() ? mm_numbers[0] : nullptr);
}

void C_Finish::f_FinishShow() {
    if (!mh_objFinish || !mh_transFinish_bg) fault(*this, "mh_objFinish or mh_transFinish_bg is not set");
    f_SetNumber(mm_spRenCur, m_countMobsEnd);
    // The record is raised before it is drawn, so a new record shows in both rows.
    f_SetNumber(mm_spRenBest, f_GetResult());
    mh_transFinish_bg->set_local_scale({0, 0, 0});
    mh_objFinish->set_active(true);
    start_routine("FinishShow", FinishShow());
    f_CentreRow(mm_spRenCur, m_homeCur);
    f_CentreRow(mm_spRenBest, m_homeBest);
    if (C_Audio::au_sound) C_Audio::f_PlaySound(m_soundShow);
}

void C_Finish::f_CentreRow(const std::vector<engine::SpriteRenderer*>& _row, std::vector<float>& _home) {
    if (_row.size() < 3) return;
    // The places the scene gives the three digits (units right, hundreds left) are kept from the first
    // opening; the digits shown are then moved together so that they stand centred on the middle place.
    if (_home.size() != 3) {
        _home.clear();
        for (size_t i = 0; i < 3; ++i) _home.push_back(_row[i]->transform().local_position().x);
    }
    size_t shown = 0;
    for (size_t i = 0; i < 3; ++i) shown += _row[i]->sprite() != nullptr;
    if (shown == 0) return;
    const float step = _home[0] - _home[1];
    const float shift = -step * static_cast<float>(3 - shown) / 2;
    for (size_t i = 0; i < 3; ++i) {
        engine::Transform& t = _row[i]->transform();
        const engine::Vec3 p = t.local_position();
        t.set_local_position({_home[i] + shift, p.y, p.z});
    }
}

engine::Routine C_Finish::FinishShow() {
    float t = 0;
    co_await engine::seconds(m_growDelay);
    while (t < 1) {
        t += engine::Time::delta();
        const float v = mac_show.evaluate(t);
        mh_transFinish_bg->set_local_scale({v, v, 1});
        co_await engine::next_frame();
    }
}

void C_Finish::f_FinishHide() {
    stop_routine("FinishShow");
    if (!mh_objFinish) fault(*this, "mh_objFinish is not set");
    mh_objFinish->set_active(false);
}
