#include "game/play/C_Finish.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/app/prefs.hpp"
#include "engine/app/resources.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "game/audio/C_Audio.hpp"
#include "game/shell/C_Locas.hpp"

namespace {
[[noreturn]] void fault(const engine::Component& c, const std::string& what) {
    throw std::runtime_error("C_Finish on " + c.object().path() + ": " + what);
}

constexpr float m_growDelay = 0.13f;     // seconds before the background starts to grow
constexpr int32_t m_maxDrawn = 999;      // three digit renderers
constexpr int32_t m_soundShow = 5;       // "Audio/5_finShow"
constexpr float m_newBestAfter = 0.75f;  // seconds after the panel opens: once it has grown in
constexpr float m_newBestPop = 0.35f;    // seconds of the sign's pop
constexpr const char* m_clipNewBest = "Audio/new_best";
}  // namespace

int32_t C_Finish::f_LevelBest(int32_t _level) {
    return engine::Prefs::get_int(f_KeyLevelBest(_level), 0);
}

void C_Finish::f_RaiseLevelBest() {
    const int32_t level = C_Locas::m_locaSel;
    const int32_t before = f_LevelBest(level);
    // Raised even when it is not higher, so that a store keeping this run's bests in memory only says the
    // level's best of an earlier round is not kept either.
    std::string error;
    m_levelBestSaved = engine::Prefs::raise_int(f_KeyLevelBest(level), m_countMobsEnd, &error).has_value();
    if (!m_levelBestSaved)
        engine::Log::warning("C_Finish: the best result of level " + std::to_string(level) +
                             " is not stored: " + error);
    if (m_countMobsEnd > before) m_newBest = true;
}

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
    const int32_t before = engine::Prefs::get_int(m_keyResult, 0);
    m_newBest = false;
    f_SetNumber(mm_spRenBest, f_GetResult());
    if (m_bestShown > before) m_newBest = true;
    f_RaiseLevelBest();
    if (m_newBest) ++m_bestsChanged;
    if (mh_newBest) mh_newBest->set_active(false);
    mh_transFinish_bg->set_local_scale({0, 0, 0});
    mh_objFinish->set_active(true);
    start_routine("FinishShow", FinishShow());
    f_CentreRow(mm_spRenCur, m_homeCur);
    f_CentreRow(mm_spRenBest, m_homeBest);
    if (C_Audio::au_sound) C_Audio::f_PlaySound(m_soundShow);
    if (m_newBest && mh_newBest) start_routine("NewBest", NewBest());
}

engine::Routine C_Finish::NewBest() {
    // Once the panel has grown in, the sign pops over its title with a sparkle of bells, then rests there.
    co_await engine::seconds(m_newBestAfter);
    engine::Transform& sign = mh_newBest->transform();
    sign.set_local_scale({0, 0, 1});
    mh_newBest->set_active(true);
    if (C_Audio::m_soundOn && C_Audio::au_sound)
        if (engine::AudioClip* clip = engine::Resources::clip(m_clipNewBest))
            C_Audio::au_sound->play_one_shot(clip);
    for (float t = 0; t < m_newBestPop;) {
        t += engine::Time::delta();
        const float k = std::min(t / m_newBestPop, 1.0f);
        const float v = k < 0.7f ? 1.25f * k / 0.7f : 1.25f - 0.25f * (k - 0.7f) / 0.3f;
        sign.set_local_scale({v, v, 1});
        co_await engine::next_frame();
    }
    sign.set_local_scale({1, 1, 1});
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
    stop_routine("NewBest");
    if (mh_newBest) mh_newBest->set_active(false);
    if (!mh_objFinish) fault(*this, "mh_objFinish is not set");
    mh_objFinish->set_active(false);
}
