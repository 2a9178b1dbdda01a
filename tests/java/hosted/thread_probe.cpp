// SPDX-License-Identifier: MIT
// The native side of ThreadProbe: the bridge in attach mode, and a thread of its own that reaches the makers'
// classes once with plain FindClass (which asks the system class loader, as on a phone) and once through the
// bridge (the launcher's class loader, captured when the library was loaded). One line per step.
#include <jni.h>

#include <string>
#include <thread>

#include "sdk/java/bridge.hpp"
#include "sdk/java/jvm/jni_env.hpp"

namespace {

JavaVM* g_vm = nullptr;

std::string plain_find_class() {
    JNIEnv* e = nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&e), nullptr) != JNI_OK) return "attach failed";
    jclass c = e->FindClass("com/qiroplugin/support/Quit");
    std::string out = c ? "found" : "not found";
    if (e->ExceptionCheck()) {
        jthrowable t = e->ExceptionOccurred();
        e->ExceptionClear();
        out += " (" + sdk::java::jvm::detail::class_name_of(e, t) + ")";
        e->DeleteLocalRef(t);
    }
    return out;
}

std::string through_bridge() {
    using namespace sdk::java;
    try {
        ObjectRef activity = get_static("com.mobgates.engine.GamePlayer", "currentActivity").as_object();
        bool before = activity->call("isFinishing").as_bool();
        Object::create("com.qiroplugin.support.Quit");
        bool after = activity->call("isFinishing").as_bool();
        return std::string("finishing ") + (before ? "true" : "false") + " -> " + (after ? "true" : "false");
    } catch (const JavaException& x) {
        return std::string("failed: ") + x.what();
    }
}

jstring JNICALL probe(JNIEnv* e, jclass) {
    std::string out;
    std::thread([&] {
        out += "plain FindClass: " + plain_find_class() + "\n";
        out += "bridge: " + through_bridge() + "\n";
        // The bridge attached this thread as well; detaching is the thread's end.
        g_vm->DetachCurrentThread();
    }).join();
    return e->NewStringUTF(out.c_str());
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    JNIEnv* e = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_10) != JNI_OK) return JNI_ERR;
    jclass self = e->FindClass("com/mobgates/test/hosted/ThreadProbe");
    jclass klass = e->FindClass("java/lang/Class");
    jmethodID get_loader = e->GetMethodID(klass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = e->CallObjectMethod(self, get_loader);
    try {
        sdk::java::jvm::detail::attach(vm, e, loader);
    } catch (const sdk::java::JavaException&) {
        return JNI_ERR;
    }
    sdk::java::set_backend(sdk::java::Backend::Jvm);
    JNINativeMethod m{const_cast<char*>("probe"), const_cast<char*>("()Ljava/lang/String;"),
                      reinterpret_cast<void*>(&probe)};
    if (e->RegisterNatives(self, &m, 1) != JNI_OK) return JNI_ERR;
    return JNI_VERSION_10;
}
