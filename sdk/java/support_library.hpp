// SPDX-License-Identifier: MIT
// The makers' Java support library, as host-side Java classes:
//   com.qiroplugin.support.Support(Activity, IOnSupport): GetBannerHeight() -> int, ToastShow(int, String),
//       PopupsShow(String x3 | x4 | x5), AppTryQuitShow(int)
//   com.qiroplugin.support.IOnSupport: OnPopupsShow(int), OnAppTryQuit(int)
//   com.qiroplugin.support.Quit(): finishes the activity
// plus the engine's player class with its static field "currentActivity".
//
// What the library puts on screen is kept in NativeUi: the overlay draws it and the player's (or the input
// script's) answer goes back through answer_popup / answer_quit, which call the IOnSupport proxy by name.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/java/bridge.hpp"

namespace sdk::java {

inline constexpr std::string_view support_class = "com.qiroplugin.support.Support";
inline constexpr std::string_view support_interface = "com.qiroplugin.support.IOnSupport";
inline constexpr std::string_view quit_class = "com.qiroplugin.support.Quit";

// Defines the player class, the activity and the support library (again, after Classes::clear()).
void register_support_library();

// The codes the support library answers with.
namespace answer {
inline constexpr int32_t yes = 1;       // pop-up: first button
inline constexpr int32_t later = 0;     // pop-up: third button
inline constexpr int32_t cancel = -99;  // pop-up: second button
inline constexpr int32_t back = -1;     // pop-up or quit dialog: the Back key
inline constexpr int32_t stay = 0;      // quit dialog: Continue
inline constexpr int32_t exit = 1;      // quit dialog: Exit
}  // namespace answer

struct Toast {
    std::string message;
    int32_t show_time = 0;  // 0 short, 1 long (as the platform's toast lengths)
    double shown_at = 0;    // run time: the system toast goes on under a full-screen ad
    double until = 0;
};

struct Popup {
    std::string title, message;
    std::vector<std::string> buttons;  // 1 to 3: yes, no, later
    ObjectRef listener;                // the IOnSupport proxy to answer
    // Java code that shows its own dialog answers through it instead (the code, on the main thread).
    std::function<void(int32_t)> answer;
};

struct QuitDialog {
    int32_t language = 0;
    std::string title, message, stay, exit;  // in the dialog's language
    ObjectRef listener;
    std::function<void(int32_t)> answer;  // as Popup::answer
};

// The texts of the quit dialog for a language code (the engine's SystemLanguage values); English otherwise.
QuitDialog quit_texts(int32_t language);
// The button code of pop-up button i (0 yes, 1 no, 2 later).
int32_t popup_code(std::size_t button);

// What the support library shows. Thread-safe: the Java side may run on its own thread.
class NativeUi {
  public:
    static std::optional<Popup> popup();
    static std::optional<QuitDialog> quit_dialog();
    static std::vector<Toast> toasts(double now);  // those still on screen
    // Cheap tests for the per-frame path: no lock, no copies.
    static bool popup_shown();
    static bool quit_dialog_shown();
    static bool toasts_shown();  // some toast was on screen at the last toasts() call or came since

    // The answers: close the dialog and call the listener's OnPopupsShow / OnAppTryQuit (through the
    // bridge, so on the main thread). Without a dialog on screen they do nothing and return false.
    static bool answer_popup(int32_t code);
    static bool answer_quit(int32_t answer);

    // "GetBannerHeight": the screen height in density-independent pixels (2 pixels a dp) unless set here.
    static void set_banner_height_probe(std::optional<int32_t> dp);
    static int32_t banner_height_probe();

    // Counts for tests and the trace: Support objects made, Quit objects made.
    static int supports_created();
    static int quits_created();
    // The same counts kept for Java code that makes those objects itself.
    static void count_support();
    static void count_quit();

    // Puts a dialog or a toast on screen for other host-side Java code (the makers' ad SDK shows its own
    // through the same overlay). A pop-up or quit dialog replaces one still on screen.
    static void show_popup(Popup p);
    static void show_quit(QuitDialog d);
    // A toast of `show_time` (0 short, 1 long) from now on the run clock.
    static void show_toast(std::string message, int32_t show_time);

    static void reset();
};

}  // namespace sdk::java
