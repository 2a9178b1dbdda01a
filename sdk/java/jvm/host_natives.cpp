// SPDX-License-Identifier: MIT
// The native methods of com.mobgates.engine.Host: what the game offers the Java libraries (its clock and
// frame loop, the screen, the simulated ad network, the overlay for native UI).
#ifdef MOBGATES_HAVE_JNI

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/screen.hpp"
#include "sdk/java/jvm/jni_env.hpp"
#include "sdk/java/qiroads/qiro_sdk.hpp"
#include "sdk/java/support_library.hpp"
#include "sdk/mobile_ads/mobile_ads.hpp"
#include "sdk/mobile_ads/simulation.hpp"

namespace sdk::java::jvm::detail {

namespace {

// Runs one Java call on the main thread; a Java exception becomes JavaException there.
void run_on_main(const std::shared_ptr<void>& target, const char* method, const char* sig, int32_t* code) {
    // A JNIEnv is valid only on its own thread, so the one for the running thread is fetched here
    // instead of being captured by the callbacks.
    JNIEnv* e = env();
    LocalFrame frame(e);
    jclass c = e->GetObjectClass(raw(target));
    jmethodID id = e->GetMethodID(c, method, sig);
    // A failed look-up returns a null id with a Java exception pending; it must be raised before
    // that id is used.
    if (!id) rethrow_pending(e);
    // The pointer selects the form of the call and must agree with the signature: "(I)V" with a
    // code, "()V" with null. The variadic JNI call can't check this.
    if (code)
        e->CallVoidMethod(raw(target), id, static_cast<jint>(*code));
    else
        e->CallVoidMethod(raw(target), id);
    // Exceptions thrown by the Java method don't unwind C++; they stay pending until they are
    // looked for.
    rethrow_pending(e);
}

// The local reference dies when the native method returns, while the answer may come much later,
// so the callback keeps a global one. Copies of the callback share it.
std::function<void(int32_t)> answer_of(JNIEnv* e, jobject answer) {
    std::shared_ptr<void> a = make_global(e, answer);
    return [a](int32_t code) { run_on_main(a, "answer", "(I)V", &code); };
}

// The same for a method taking one boolean.
void run_on_main(const std::shared_ptr<void>& target, const char* method, bool flag) {
    JNIEnv* e = env();
    LocalFrame frame(e);
    jclass c = e->GetObjectClass(raw(target));
    jmethodID id = e->GetMethodID(c, method, "(Z)V");
    if (!id) rethrow_pending(e);
    e->CallVoidMethod(raw(target), id, static_cast<jboolean>(flag ? JNI_TRUE : JNI_FALSE));
    rethrow_pending(e);
}

// The result only says whether the ad was shown; clicks and closing arrive later through the
// listener. Both callbacks share one global reference, which lasts as long as either of them is
// kept.
jboolean JNICALL show_full_screen(JNIEnv* e, jclass, jint format, jstring unit, jobject listener) {
    std::shared_ptr<void> l = make_global(e, listener);
    mobile_ads::HostedListener h;
    h.clicked = [l] { run_on_main(l, "clicked", "()V", nullptr); };
    h.closed = [l](bool rewarded) { run_on_main(l, "closed", rewarded); };
    // Only 2 means rewarded; any other number is taken as interstitial.
    auto f = format == 2 ? mobile_ads::Format::rewarded : mobile_ads::Format::interstitial;
    return mobile_ads::Screen::show_hosted(f, from_java(e, unit), "plugin", std::move(h)) ? JNI_TRUE
                                                                                          : JNI_FALSE;
}

jdouble JNICALL game_time(JNIEnv*, jclass) {
    return engine::Time::time_d();
}

void JNICALL later(JNIEnv* e, jclass, jdouble delay, jobject work) {
    std::shared_ptr<void> w = make_global(e, work);
    // post_at takes a point in time, not a delay: at game time 12.0 a delay of 1.5 gives 13.5.
    engine::MainThread::post_at(engine::Time::time_d() + delay,
                                [w] { run_on_main(w, "run", "()V", nullptr); });
}

jint JNICALL screen_height(JNIEnv*, jclass) {
    return engine::Screen::height();
}

void JNICALL quit(JNIEnv*, jclass) {
    engine::App::quit();
}

jdoubleArray JNICALL unit_behaviour(JNIEnv* e, jclass, jstring unit) {
    auto b = mobile_ads::Simulation::behaviour(from_java(e, unit));
    // Java reads these by position, so the order is part of the contract: fill, latency,
    // rewarded_complete, click, show_time, duration. Flags travel as 1.0 or 0.0.
    jdouble v[] = {b.fill ? 1.0 : 0.0,  b.latency,   b.rewarded_complete ? 1.0 : 0.0,
                   b.click ? 1.0 : 0.0, b.show_time, b.duration};
    jdoubleArray out = e->NewDoubleArray(6);
    e->SetDoubleArrayRegion(out, 0, 6, v);
    return out;
}

// Null means the request was filled; otherwise the string is the error. A negative nth counts as
// 0, since casting -1 to uint64_t would give a huge index.
jstring JNICALL unit_answer(JNIEnv* e, jclass, jstring unit, jint nth) {
    auto a = mobile_ads::Simulation::answer(mobile_ads::Simulation::behaviour(from_java(e, unit)),
                                            static_cast<uint64_t>(nth < 0 ? 0 : nth));
    return a.filled ? nullptr : to_java(e, a.error);
}

jdoubleArray JNICALL sdk_timing(JNIEnv* e, jclass) {
    const auto& s = qiroads::settings();
    // Position 0 is ready_after and position 1 is retry_after; the Java side has to read them in
    // that order.
    jdouble v[] = {s.ready_after, s.retry_after};
    jdoubleArray out = e->NewDoubleArray(2);
    e->SetDoubleArrayRegion(out, 0, 2, v);
    return out;
}

void JNICALL show_toast(JNIEnv* e, jclass, jint show_time, jstring message) {
    // The arguments swap places: Java passes the time first, the toast takes the message first.
    NativeUi::show_toast(from_java(e, message), show_time);
}

void JNICALL show_popup(JNIEnv* e, jclass, jstring title, jstring message, jobjectArray buttons,
                        jobject answer) {
    Popup p;
    p.title = from_java(e, title);
    p.message = from_java(e, message);
    // A null array is allowed and gives a popup without buttons.
    for (jsize i = 0; buttons && i < e->GetArrayLength(buttons); ++i) {
        auto b = static_cast<jstring>(e->GetObjectArrayElement(buttons, i));
        p.buttons.push_back(from_java(e, b));
        // Released in each round, since local references would otherwise pile up until the native
        // method returns.
        e->DeleteLocalRef(b);
    }
    p.answer = answer_of(e, answer);
    NativeUi::show_popup(std::move(p));
}

void JNICALL show_quit_dialog(JNIEnv* e, jclass, jint language, jobject answer) {
    // The language selects the ready-made texts, so only the answer callback is left to fill in.
    QuitDialog d = quit_texts(language);
    d.answer = answer_of(e, answer);
    NativeUi::show_quit(std::move(d));
}

jint JNICALL banner_height(JNIEnv*, jclass) {
    return NativeUi::banner_height_probe();
}

void JNICALL support_created(JNIEnv*, jclass) {
    NativeUi::count_support();
}

void JNICALL quit_created(JNIEnv*, jclass) {
    NativeUi::count_quit();
}

// The cast to void* drops the function's type, so nothing checks it against the signature text:
// "(ILjava/lang/String;)V" needs a function taking jint and jstring after the environment and
// class.
template <class F>
JNINativeMethod native(const char* name, const char* sig, F f) {
    return {const_cast<char*>(name), const_cast<char*>(sig), reinterpret_cast<void*>(f)};
}

}  // namespace

// Has to run before Java calls any of these methods; an unbound native method raises
// UnsatisfiedLinkError.
void register_host_natives(JNIEnv* e) {
    // Held only while the natives are registered: the class keeps them.
    jclass host = lookup_class(e, "com/mobgates/engine/Host");
    const char* answer = "Lcom/mobgates/engine/Host$Answer;";
    // Kept in named strings because the table below stores only their c_str() pointers, which must
    // stay valid until RegisterNatives returns.
    std::string popup_sig =
        std::string("(Ljava/lang/String;Ljava/lang/String;[Ljava/lang/String;") + answer + ")V";
    std::string quit_sig = std::string("(I") + answer + ")V";
    std::string full_screen_sig = "(ILjava/lang/String;Lcom/mobgates/engine/Host$FullScreen;)Z";
    JNINativeMethod methods[] = {
        native("gameTime", "()D", &game_time),
        native("later", "(DLjava/lang/Runnable;)V", &later),
        native("screenHeight", "()I", &screen_height),
        native("quit", "()V", &quit),
        native("unitBehaviour", "(Ljava/lang/String;)[D", &unit_behaviour),
        native("unitAnswer", "(Ljava/lang/String;I)Ljava/lang/String;", &unit_answer),
        native("sdkTiming", "()[D", &sdk_timing),
        native("showToast", "(ILjava/lang/String;)V", &show_toast),
        native("showPopup", popup_sig.c_str(), &show_popup),
        native("showQuitDialog", quit_sig.c_str(), &show_quit_dialog),
        native("showFullScreen", full_screen_sig.c_str(), &show_full_screen),
        native("bannerHeight", "()I", &banner_height),
        native("supportCreated", "()V", &support_created),
        native("quitCreated", "()V", &quit_created),
    };
    // Fails when Host declares no native method with one of these names and signatures, so both
    // sides must change together.
    if (e->RegisterNatives(host, methods, static_cast<jint>(std::size(methods))) != JNI_OK)
        rethrow_pending(e);
    e->DeleteGlobalRef(host);
}

}  // namespace sdk::java::jvm::detail

#endif
