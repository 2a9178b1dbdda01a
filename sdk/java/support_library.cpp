/*
 * Keeps the dialogs and toasts that Java-side code puts on screen, and carries the player's
 * answers back to it. A call on a Support object becomes a Popup, QuitDialog or Toast stored in
 * one UiState per engine context, where a mutex guards the data and three atomic flags mirror
 * whether something is there. Whoever draws the screen polls the flags, copies the data out, and
 * ends a dialog through answer_popup or answer_quit. Those take the dialog out of the state first
 * and then call its own answer function or, without one, its listener proxy. The classes must be
 * registered before Java-side code can look them up by name.
 */
#include "sdk/java/support_library.hpp"

#include <atomic>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/screen.hpp"

namespace sdk::java {

namespace {

struct UiState {
    std::mutex mutex;
    std::optional<Popup> popup;
    std::optional<QuitDialog> quit;
    std::vector<Toast> toasts;
    // What is on screen, for the overlay's tests every frame without the lock; set under it by publish().
    std::atomic<bool> popup_up{false}, quit_up{false}, toasts_up{false};
    // Call with the mutex held after each change to popup, quit or toasts; otherwise the lock-free
    // tests go on reporting the old state. The flags are stored one by one, so a reader may
    // briefly see a mix of old and new.
    void publish() {
        popup_up.store(popup.has_value(), std::memory_order_release);
        quit_up.store(quit.has_value(), std::memory_order_release);
        toasts_up.store(!toasts.empty(), std::memory_order_release);
    }
    // While empty, the height is computed from the screen.
    std::optional<int32_t> banner_probe;
    int supports = 0;
    int quits = 0;
};
UiState& ui() {
    return engine::Context::current().get<UiState>(engine::HotState::java_ui);
}

class Activity : public Instance {};

// The running activity is one object for the whole run, as on a phone.
struct RunningActivity {
    ObjectRef activity;
};
ObjectRef& current_activity() {
    return engine::Context::current().get<RunningActivity>().activity;
}

// com.qiroplugin.support.Support: one per bridge; it keeps its listener for the dialogs' answers.
class Support : public Instance {
  public:
    // Both checks throw before the count goes up, so a failed construction is not counted. The
    // null test on the listener comes first because the later tests dereference it.
    Support(const ObjectRef& activity, const ObjectRef& listener) : activity_(activity), listener_(listener) {
        if (!activity_) throw JavaException("java.lang.NullPointerException: activity");
        if (!listener_ || !listener_->is_proxy() || listener_->class_name() != support_interface)
            throw JavaException("java.lang.IllegalArgumentException: the listener is not an IOnSupport");
        std::lock_guard lock(ui().mutex);
        ++ui().supports;
    }

    int32_t GetBannerHeight() { return NativeUi::banner_height_probe(); }

    void ToastShow(int32_t show_time, std::string message) {
        NativeUi::show_toast(std::move(message), show_time);
    }

    // The three overloads differ only in how many buttons they fill in. Button order matters,
    // since popup_code() turns the position into the answer code.
    void Popups3(std::string title, std::string mess, std::string yes) {
        show({std::move(title), std::move(mess), {std::move(yes)}, {}, {}});
    }
    void Popups4(std::string title, std::string mess, std::string yes, std::string no) {
        show({std::move(title), std::move(mess), {std::move(yes), std::move(no)}, {}, {}});
    }
    void Popups5(std::string title, std::string mess, std::string yes, std::string no, std::string later) {
        show({std::move(title), std::move(mess), {std::move(yes), std::move(no), std::move(later)}, {}, {}});
    }

    // Only the texts come from quit_texts(); the listener has to be added here, or the answer
    // would have nowhere to go.
    void AppTryQuitShow(int32_t language) {
        QuitDialog d = quit_texts(language);
        d.listener = listener_;
        NativeUi::show_quit(std::move(d));
    }

  private:
    void show(Popup p) {
        p.listener = listener_;
        NativeUi::show_popup(
            std::move(p));  // a new pop-up replaces one still on screen, as the dialog builder does
    }

    ObjectRef activity_, listener_;
};

class Quit : public Instance {
  public:
    Quit() {
        std::lock_guard lock(ui().mutex);
        ++ui().quits;
    }
};

}  // namespace

void register_support_library() {
    Classes::define(std::string(activity_class)).constructor({}, [](const Args&) {
        return std::make_shared<Activity>();
    });
    // Drops the object made under an earlier registration, so the next read of currentActivity
    // makes a fresh one.
    current_activity().reset();
    // The activity is made on the first read and kept, so later reads return the same object.
    Classes::define(std::string(player_class)).static_field("currentActivity", Type::Object, [] {
        if (!current_activity())
            current_activity() = host_object(activity_class, std::make_shared<Activity>());
        return Value(current_activity());
    });
    Classes::define_interface(std::string(support_interface))
        .interface_method("OnPopupsShow", {Type::Int})
        .interface_method("OnAppTryQuit", {Type::Int});
    // PopupsShow is registered three times, with three, four and five strings, so the argument
    // count tells the overloads apart.
    Classes::define(std::string(support_class))
        .constructor_of<Support, ObjectRef, ObjectRef>()
        .method_of<&Support::GetBannerHeight>("GetBannerHeight")
        .method_of<&Support::ToastShow>("ToastShow")
        .method_of<&Support::Popups3>("PopupsShow")
        .method_of<&Support::Popups4>("PopupsShow")
        .method_of<&Support::Popups5>("PopupsShow")
        .method_of<&Support::AppTryQuitShow>("AppTryQuitShow");
    Classes::define(std::string(quit_class)).constructor_of<Quit>();
}

// Fills in the language and texts only, leaving listener and answer empty for the caller. A code
// without a case of its own gets the English texts, while d.language still holds the code as
// passed.
QuitDialog quit_texts(int32_t language) {
    QuitDialog d;
    d.language = language;
    switch (static_cast<engine::SystemLanguage>(language)) {
        case engine::SystemLanguage::French:
            d.title = "Quitter";
            d.message = "Voulez-vous vraiment quitter le jeu ?";
            d.stay = "Continuer";
            d.exit = "Quitter";
            break;
        case engine::SystemLanguage::German:
            d.title = "Beenden";
            d.message = "Möchtest du das Spiel wirklich beenden?";
            d.stay = "Weiter";
            d.exit = "Beenden";
            break;
        case engine::SystemLanguage::Spanish:
            d.title = "Salir";
            d.message = "¿Seguro que quieres salir del juego?";
            d.stay = "Continuar";
            d.exit = "Salir";
            break;
        case engine::SystemLanguage::Russian:
            d.title = "Выход";
            d.message = "Вы действительно хотите выйти из игры?";
            d.stay = "Продолжить";
            d.exit = "Выйти";
            break;
        default:
            d.title = "Quit";
            d.message = "Do you really want to quit the game?";
            d.stay = "Continue";
            d.exit = "Exit";
            break;
    }
    return d;
}

// Position and code are not the same number: button 0 gives 1, button 1 gives -99, button 2 gives
// 0. An index above 2 also counts as later.
int32_t popup_code(std::size_t button) {
    switch (button) {
        case 0:
            return answer::yes;
        case 1:
            return answer::cancel;
        default:
            return answer::later;
    }
}

std::optional<Popup> NativeUi::popup() {
    std::lock_guard lock(ui().mutex);
    return ui().popup;
}

std::optional<QuitDialog> NativeUi::quit_dialog() {
    std::lock_guard lock(ui().mutex);
    return ui().quit;
}

bool NativeUi::popup_shown() {
    // Acquire pairs with the release store in publish(). The flag is only a hint, as the dialog
    // may be answered before popup() copies it, so callers still check the optional.
    return ui().popup_up.load(std::memory_order_acquire);
}

bool NativeUi::quit_dialog_shown() {
    return ui().quit_up.load(std::memory_order_acquire);
}

bool NativeUi::toasts_shown() {
    return ui().toasts_up.load(std::memory_order_acquire);
}

// Expired toasts are removed only here, so toasts_shown() can stay true after the last one ends
// until this is called. A toast whose until equals now is already gone.
std::vector<Toast> NativeUi::toasts(double now) {
    std::lock_guard lock(ui().mutex);
    auto& t = ui().toasts;
    std::erase_if(t, [now](const Toast& x) { return x.until <= now; });
    ui().publish();
    return t;
}

bool NativeUi::answer_popup(int32_t code) {
    ObjectRef listener;
    std::function<void(int32_t)> answer;
    {
        // The dialog is taken out under the lock, so a second answer finds nothing and returns
        // false.
        std::lock_guard lock(ui().mutex);
        if (!ui().popup) return false;
        listener = ui().popup->listener;
        answer = std::move(ui().popup->answer);
        ui().popup.reset();
        ui().publish();
    }
    // Runs after the lock is released: the mutex is not recursive, and an answer that shows
    // another dialog would otherwise deadlock.
    if (answer)
        answer(code);
    else
        Proxy::post(listener, "OnPopupsShow", {code});
    return true;
}

// Same order as answer_popup(): remove under the lock, then call out without it.
bool NativeUi::answer_quit(int32_t answer) {
    ObjectRef listener;
    std::function<void(int32_t)> java_answer;
    {
        std::lock_guard lock(ui().mutex);
        if (!ui().quit) return false;
        listener = ui().quit->listener;
        java_answer = std::move(ui().quit->answer);
        ui().quit.reset();
        ui().publish();
    }
    if (java_answer)
        java_answer(answer);
    else
        Proxy::post(listener, "OnAppTryQuit", {answer});
    return true;
}

void NativeUi::set_banner_height_probe(std::optional<int32_t> dp) {
    std::lock_guard lock(ui().mutex);
    ui().banner_probe = dp;
}

int32_t NativeUi::banner_height_probe() {
    {
        std::lock_guard lock(ui().mutex);
        if (ui().banner_probe) return *ui().banner_probe;
    }
    // Two pixels make one dp, so a screen 1920 pixels high gives 960; an odd height rounds down.
    return engine::Screen::height() / 2;
}

int NativeUi::supports_created() {
    std::lock_guard lock(ui().mutex);
    return ui().supports;
}

void NativeUi::count_support() {
    std::lock_guard lock(ui().mutex);
    ++ui().supports;
}

void NativeUi::count_quit() {
    std::lock_guard lock(ui().mutex);
    ++ui().quits;
}

int NativeUi::quits_created() {
    std::lock_guard lock(ui().mutex);
    return ui().quits;
}

// A pop-up replaced here is dropped without an answer to its listener.
void NativeUi::show_popup(Popup p) {
    std::lock_guard lock(ui().mutex);
    ui().popup = std::move(p);
    ui().publish();
}

void NativeUi::show_quit(QuitDialog d) {
    std::lock_guard lock(ui().mutex);
    ui().quit = std::move(d);
    ui().publish();
}

void NativeUi::show_toast(std::string message, int32_t show_time) {
    // Run time, not game time: the system's toast goes on under a full-screen ad.
    const double now = engine::Time::run_time();
    std::lock_guard lock(ui().mutex);
    // A positive show_time lasts 3.5 seconds, zero or less 2. Shown at 10.0, a long toast ends at
    // 13.5 and a short one at 12.0.
    ui().toasts.push_back({std::move(message), show_time, now, now + (show_time > 0 ? 3.5 : 2.0)});
    ui().publish();
}

// Open dialogs vanish without calling their listeners. The running activity is kept apart from
// this state and survives.
void NativeUi::reset() {
    std::lock_guard lock(ui().mutex);
    auto& s = ui();
    s.popup.reset();
    s.quit.reset();
    s.toasts.clear();
    s.publish();
    s.banner_probe.reset();
    s.supports = 0;
    s.quits = 0;
}

}  // namespace sdk::java
