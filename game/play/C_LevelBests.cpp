/*
 * Compares a change counter each frame and repaints the badges only when it has moved, so the best
 * results are not read again on idle frames.
 */
#include "game/play/C_LevelBests.hpp"

#include "game/play/C_Finish.hpp"
#include "game/play/C_Hud.hpp"

void C_LevelBests::on_frame() {
    if (m_drawn && m_seen == C_Finish::m_bestsChanged) return;
    f_Redraw();
}

void C_LevelBests::f_Redraw() {
    m_drawn = true;
    m_seen = C_Finish::m_bestsChanged;
    for (size_t k = 0; k < mmh_badge.size(); ++k) {
        if (!mmh_badge[k]) continue;
        const int32_t best = C_Finish::f_LevelBest(static_cast<int32_t>(k));
        mmh_badge[k]->set_active(best > 0);
        // With two slots a level, level 3 needs at least 8 slots and draws into those at 6 and 7.
        if (best <= 0 || mm_spRenDigits.size() < (k + 1) * m_slotsPerLevel) continue;
        const auto first = mm_spRenDigits.begin() + static_cast<std::ptrdiff_t>(k * m_slotsPerLevel);
        C_Hud::f_SetDigits({first, first + m_slotsPerLevel}, mm_numbers, best);
    }
}
