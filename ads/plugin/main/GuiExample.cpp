/*
 * Draws a grid of test buttons from one table and turns each click into a call on the ad facade.
 * The position in the table is the button's index throughout: on_gui passes it to ButtonRect for
 * the place and to Press for the action. on_create must run first, since it computes the sizes
 * that ButtonRect uses. Answers to pop-ups and rewarded videos come back through the two callbacks
 * at the end, which only log them.
 */
#include "ads/plugin/main/GuiExample.hpp"

#include "ads/facade/QiroManager.hpp"
#include "engine/app/gui.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"

namespace QiroPlugin::Main {

namespace {

struct Button {
    const char* label;
    int column;
    int row;  // counted from 1
};

// The order matters: Press switches on the position in this table, so an entry inserted or moved
// here needs its case renumbered there.
constexpr Button kLayout[GuiExample::kButtons] = {
    {"Rate", 0, 1},     {"Site", 0, 2},      {"MoreGames", 0, 3}, {"b_Show", 1, 1}, {"b_Hide", 1, 2},
    {"i_Show", 2, 1},   {"r_Show", 3, 1},    {"r_ig_Show", 3, 2}, {"toast", 4, 1},  {"popups_1", 4, 2},
    {"popups_2", 4, 3}, {"popups _3", 4, 4}, {"TryQuit", 5, 4},   {"Quit", 5, 5},
};

}  // namespace

// Integer division drops fractions. A screen of 1080 by 1920 gives a width of 180, a height of 320
// and a space of 160.
void GuiExample::ComputeLayout() {
    m_width = engine::Screen::width() / 6;
    m_height = engine::Screen::height() / 6;
    m_heightSpace = engine::Screen::height() / 12;
}

void GuiExample::on_create() {
    ComputeLayout();
    // Makes the facade and the ad manager if nobody has yet.
    (void)QiroManager::getInstance();
}

// The index is not checked and must lie in 0..13. With the sizes from 1080 by 1920, "popups_1"
// (column 4, row 2) sits at x 720, y 2 * 320 - 160 = 480.
engine::Rect GuiExample::ButtonRect(int index, const char** label) const {
    const Button& b = kLayout[index];
    if (label) *label = b.label;
    return {static_cast<float>(b.column * m_width), static_cast<float>(b.row * m_height - m_heightSpace),
            static_cast<float>(m_width), static_cast<float>(m_height)};
}

void GuiExample::on_gui() {
    for (int i = 0; i < kButtons; ++i) {
        const char* label = nullptr;
        engine::Rect r = ButtonRect(i, &label);
        if (engine::Gui::button(r, label)) Press(i);
    }
}

void GuiExample::Press(int index) {
    // Calls go straight to the facade rather than through QSupport, so the m_isDisableAds test
    // made there is not applied on this path.
    QiroManager* q = QiroManager::getInstance();
    if (!q) return;  // the facade was only just made; it answers from the next call on
    using Platforms::OnPopupsShow;
    auto popups = OnPopupsShow::bind<&GuiExample::OnPopupsShow>(this);
    auto rewarded = Support::OnRewardedNotifier::bind<&GuiExample::OnRewarded>(this);
    switch (index) {
        case 0:
            q->RateApp();
            break;
        case 1:
            q->OpenSite();
            break;
        case 2:
            q->MoreGames();
            break;
        case 3:
            q->BannerShow();
            break;
        case 4:
            q->BannerHide();
            break;
        case 5:
            q->InterstitialShow();
            break;
        case 6:
            q->RewardShow(rewarded, "keyTest", "valueTest");
            break;
        case 7:
            q->RewardShowIgnore(rewarded, "keyTest", "valueTest");
            break;
        case 8:
            q->ToastShow(0, "test toats");
            break;
        case 9:
            // The number of labels after the message sets this case apart from the next two: one,
            // two, then three.
            q->PopupsShow(popups, "Test popup", "title", "mess", "ok");
            break;
        case 10:
            q->PopupsShow(popups, "Test popup", "title", "mess", "ok", "cancel");
            break;
        case 11:
            q->PopupsShow(popups, "Test popup", "title", "mess", "ok", "cancel", "laiter");
            break;
        case 12:
            q->AppTryQuit();
            break;
        case 13:
            q->AppQuit();
            break;
        default:
            break;
    }
}

// Answers above 1 match no branch and log nothing.
void GuiExample::OnPopupsShow(std::string _callBackPopupsParams, int32_t _butClick) {
    (void)_callBackPopupsParams;
    // -99 is tested first: it is cancel, never the back key.
    if (_butClick == -99)
        engine::Log::error("OnPopupsShow pressed the button \"Cancel\"");
    else if (_butClick < 0)
        engine::Log::error("OnPopupsShow pressed the button \"Esc\"");
    else if (_butClick == 1)
        engine::Log::error("OnPopupsShow pressed the button \"Yes\"");
    else if (_butClick == 0)
        engine::Log::error("OnPopupsShow pressed the button \"Latter\"");
}

// For true with the panel's test pair the line reads "REWARDED FINISH -> key=keyTest
// value=valueTest".
void GuiExample::OnRewarded(bool _isRewarded, std::string _key, std::string _value) {
    engine::Log::info((_isRewarded ? "REWARDED FINISH -> key=" : "NOT SHOW REWARDED -> key=") + _key +
                      " value=" + _value);
}

}  // namespace QiroPlugin::Main
