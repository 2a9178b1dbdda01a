#include "game/play/C_Hud.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/clock.hpp"
#include "game/play/C_Mobs.hpp"

void C_Hud::f_SetDigits(const std::vector<engine::SpriteRenderer*>& _slots,
                        const std::vector<engine::Sprite*>& _numbers, int32_t _value) {
    if (_numbers.size() < 10) return;
    std::string digits = std::to_string(std::max(_value, 0));
    if (digits.size() > _slots.size()) digits.assign(_slots.size(), '9');
    for (size_t i = 0; i < _slots.size(); ++i) {
        if (!_slots[i]) continue;
        engine::Sprite* want = i < digits.size() ? _numbers[static_cast<size_t>(digits[i] - '0')] : nullptr;
        if (_slots[i]->sprite() != want) _slots[i]->set_sprite(want);
    }
}

void C_Hud::on_frame() {
    const bool shown = C_Mobs::f_isRoundShown();
    if (mh_bar) mh_bar->set_active(shown);
    if (!shown) {
        m_time = m_sent = m_last = -1;
        return;
    }
    // Whole seconds, rounded up: 34 at the start, 0 once no more waves come.
    const double left = C_Mobs::m_timeEnd - engine::Time::time_d();
    const int32_t time = left > 0 ? static_cast<int32_t>(std::ceil(left - 1e-6)) : 0;
    const int32_t sent = C_Mobs::f_CountSent();
    if (time != m_time) f_SetNumber(mm_spRenTime, m_time = time);
    if (sent != m_sent) f_SetNumber(mm_spRenSent, m_sent = sent);
    // The clock has run out but the round goes on until every mob in play has left: say so, and how many.
    const int32_t last = time == 0 && C_Mobs::m_isPull > 0 ? C_Mobs::m_isPull : 0;
    if (mh_last) mh_last->set_active(last > 0);
    if (last > 0 && last != m_last) f_SetNumber(mm_spRenLast, last);
    m_last = last;
}
