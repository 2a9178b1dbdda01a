// The game as a library that a Java launcher loads (com.mobgates.launcher.GameActivity), as on a phone: the
// JVM and the launcher's class loader are taken here when the library is loaded, and the launcher's run() is
// the mobgates command on the launcher's thread, with the Java side always the real one and the assets from
// the package unless the flags name others.
#include <jni.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.hpp"
#include "sdk/java/bridge.hpp"
#include "sdk/java/jvm/jni_env.hpp"

namespace {

namespace jvm = sdk::java::jvm::detail;

bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
    for (const auto& a : args)
        if (a == flag || (a.starts_with(flag) && a.size() > flag.size() && a[flag.size()] == '=')) return true;
    return false;
}

jint JNICALL run(JNIEnv* e, jclass, jobjectArray jargs, jstring jpackage) {
    std::vector<std::string> args{"mobgates-java"};
    jsize n = jargs ? e->GetArrayLength(jargs) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(jargs, i));
        args.push_back(jvm::from_java(e, s));
        if (s) e->DeleteLocalRef(s);
    }
    std::string package = jvm::from_java(e, jpackage);
    std::vector<std::string> flags(args.begin() + 1, args.end());
    if (!has_flag(flags, "--java")) args.insert(args.begin() + 1, {"--java", "jvm"});
    if (!has_flag(flags, "--assets") && !package.empty()) args.insert(args.begin() + 1, {"--assets", package});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int code = mobgates::run_command(static_cast<int>(args.size()), argv.data());
    // The JVM ends the process: what the command printed goes out first.
    std::cout.flush();
    std::fflush(nullptr);
    return code;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* e = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_10) != JNI_OK) return JNI_ERR;
    // Here, on the thread that loads the library, FindClass asks the launcher's own class loader.
    jclass activity = e->FindClass("com/mobgates/launcher/GameActivity");
    if (!activity) return JNI_ERR;
    jclass klass = e->FindClass("java/lang/Class");
    jmethodID get_loader = klass ? e->GetMethodID(klass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject loader = get_loader ? e->CallObjectMethod(activity, get_loader) : nullptr;
    if (!loader || e->ExceptionCheck()) return JNI_ERR;
    try {
        jvm::attach(vm, e, loader);
    } catch (const sdk::java::JavaException& x) {
        std::cerr << "mobgates-java: " << x.what() << "\n";
        return JNI_ERR;
    }
    JNINativeMethod m{const_cast<char*>("run"), const_cast<char*>("([Ljava/lang/String;Ljava/lang/String;)I"),
                      reinterpret_cast<void*>(&run)};
    if (e->RegisterNatives(activity, &m, 1) != JNI_OK) return JNI_ERR;
    return JNI_VERSION_10;
}
