// SPDX-License-Identifier: MIT
// The game as a library that a Java launcher loads (com.mobgates.launcher.GameActivity), as on a phone: the
// JVM and the launcher's class loader are taken here when the library is loaded, and the launcher drives one
// session from its own thread: start, a frame at a time, suspend and resume, end. The Java side is always the
// real one, and the assets come from the package unless the flags name others. Headless or in a window, the
// launcher's loop is the same: each iterate() is one frame, in a window paced to the display as the command's
// own window loop is.
#include <SDL.h>
#include <jni.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.hpp"
#include "app/flags.hpp"
#include "app/session.hpp"
#include "engine/backend/sdl/frame_pacer.hpp"
#include "engine/backend/sdl/window.hpp"
#include "engine/backend/sdl/window_session.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/jvm/jni_env.hpp"

namespace {

namespace jvm = sdk::java::jvm::detail;

bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
    for (const auto& a : args)
        if (a == flag || (a.starts_with(flag) && a.size() > flag.size() && a[flag.size()] == '='))
            return true;
    return false;
}

// One run of the launcher's.
struct Hosted {
    std::vector<std::string> args;
    mobgates::Session session;
    // With a window: it, and the pace of its frames. Goes before the session.
    std::unique_ptr<engine::sdl::WindowSession> window;
    std::unique_ptr<engine::sdl::FramePacer> pacer;
    bool frames = false;  // start() left the frames to the launcher
};

Hosted* hosted(jlong handle) {
    return reinterpret_cast<Hosted*>(handle);
}

// The whole command line (flags and the package) into a run not started yet.
jlong JNICALL open(JNIEnv* e, jclass, jobjectArray jargs, jstring jpackage) {
    auto h = std::make_unique<Hosted>();
    std::vector<std::string> flags;
    jsize n = jargs ? e->GetArrayLength(jargs) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(jargs, i));
        flags.push_back(jvm::from_java(e, s));
        if (s) e->DeleteLocalRef(s);
    }
    std::string package = jvm::from_java(e, jpackage);
    h->args = {"mobgates-java"};
    if (!has_flag(flags, "--assets") && !package.empty())
        h->args.insert(h->args.end(), {"--assets", package});
    if (!has_flag(flags, "--java")) h->args.insert(h->args.end(), {"--java", "jvm"});
    h->args.insert(h->args.end(), flags.begin(), flags.end());
    return reinterpret_cast<jlong>(h.release());
}

// -1: the session runs and the launcher hands it the frames; else the run is over with that exit code
// (help, a usage error, a scene check, a window that cannot open).
jint JNICALL start(JNIEnv*, jclass, jlong handle) {
    Hosted& h = *hosted(handle);
    std::vector<char*> argv;
    for (auto& a : h.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(h.args.size());
    try {
        mobgates::Flags flags;
        if (int code = mobgates::read_flags(argc, argv.data(), flags); code >= 0) return code;
        if (flags.check) return mobgates::run_command(argc, argv.data());
        mobgates::set_console(flags.log_level);
        mobgates::resolve_defaults(flags, argv[0]);
        // SIGTERM and Ctrl-C stay the JVM's, whose shutdown hook winds the run down: SDL's events (the
        // display probe starts them) must not take them over.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const bool window = mobgates::choose_window(flags) != nullptr;
        if (int code = h.session.init(flags); code != 0) return h.session.quit(code);
        if (window) {
            int code = 0;
            h.window = engine::sdl::WindowSession::open(h.session, h.session.options(), code);
            if (!h.window) return h.session.quit(code);
            h.pacer = std::make_unique<engine::sdl::FramePacer>(h.window->period(),
                                                                engine::sdl::fixed_step(h.session.options()));
        }
        h.frames = true;
        return -1;
    } catch (const std::exception& x) {
        std::cerr << "mobgates: error: " << x.what() << "\n";
        return 1;
    }
}

// One frame; false once the run is over (in a window also: the window closed).
jboolean JNICALL iterate(JNIEnv*, jclass, jlong handle) {
    Hosted& h = *hosted(handle);
    try {
        if (!h.frames) return JNI_FALSE;
        if (!h.window)
            return h.session.iterate(static_cast<float>(h.session.options().dt)) ? JNI_TRUE : JNI_FALSE;
        if (!h.window->frame(h.pacer->dt())) return JNI_FALSE;
        h.pacer->wait(&h.window->display_watch());
        return JNI_TRUE;
    } catch (const std::exception& x) {
        std::cerr << "mobgates: error: " << x.what() << "\n";
        h.frames = false;
        return JNI_FALSE;
    }
}

void JNICALL suspend(JNIEnv*, jclass, jlong handle, jboolean suspended) {
    Hosted& h = *hosted(handle);
    if (h.frames) h.session.suspend(suspended == JNI_TRUE);
}

// Winds the run down (prefs closed, the analytics log whole, the trace flushed) and frees it; the exit code.
jint JNICALL end(JNIEnv*, jclass, jlong handle, jint code) {
    std::unique_ptr<Hosted> h(hosted(handle));
    int out = code;
    try {
        // The window closes before the run is wound down, as in the command's own loop.
        if (h->window) {
            const int closed = h->window->finish();
            if (out == 0) out = closed;
        }
        if (h->frames) out = h->session.quit(out);
        h.reset();
    } catch (const std::exception& x) {
        std::cerr << "mobgates: error: " << x.what() << "\n";
        out = 1;
    }
    // The JVM ends the process: what the run printed goes out first.
    std::cout.flush();
    std::fflush(nullptr);
    return out;
}

template <class F>
JNINativeMethod native(const char* name, const char* sig, F f) {
    return {const_cast<char*>(name), const_cast<char*>(sig), reinterpret_cast<void*>(f)};
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* e = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_10) != JNI_OK) return JNI_ERR;
    // Here, on the thread that loads the library, FindClass asks the launcher's own class loader.
    jclass activity = e->FindClass("com/mobgates/launcher/GameActivity");
    if (!activity) return JNI_ERR;
    jclass klass = e->FindClass("java/lang/Class");
    jmethodID get_loader =
        klass ? e->GetMethodID(klass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject loader = get_loader ? e->CallObjectMethod(activity, get_loader) : nullptr;
    if (!loader || e->ExceptionCheck()) return JNI_ERR;
    try {
        jvm::attach(vm, e, loader);
    } catch (const sdk::java::JavaException& x) {
        std::cerr << "mobgates-java: " << x.what() << "\n";
        return JNI_ERR;
    }
    JNINativeMethod methods[] = {
        native("open", "([Ljava/lang/String;Ljava/lang/String;)J", &open),
        native("start", "(J)I", &start),
        native("iterate", "(J)Z", &iterate),
        native("suspend", "(JZ)V", &suspend),
        native("end", "(JI)I", &end),
    };
    if (e->RegisterNatives(activity, methods, static_cast<jint>(std::size(methods))) != JNI_OK)
        return JNI_ERR;
    return JNI_VERSION_10;
}
