// SPDX-License-Identifier: MIT
// The bridge over a real JVM: an embedded JVM (libjvm loaded at run time, so a build or a run with the model
// needs none), started once (the command starts it before the run), with the makers' Java libraries (java/,
// built into a jar) on its class path.
//
// Methods are found by name and by the JNI signature built from the argument types (int I, float F,
// boolean Z, String, an object by its class, then as java.lang.Object, then any public method of that name
// whose parameters take the arguments, a null one any reference type); the result type is the method's own.
// A Java exception becomes JavaException with the exception's text. A proxy is a java.lang.reflect.Proxy
// whose handler is native: its calls, from whatever Java thread, are queued to the frame loop and reach the
// C++ proxy on the main thread. Every Java object the C++ side holds is one global reference, released when
// the last ObjectRef goes; the bridge's own local references live in a frame per crossing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/java/bridge.hpp"

namespace sdk::java::jvm {

// Whether this build has the JNI backend (a JDK was found when it was built).
bool available();

struct Options {
    // Class path entries in front of the makers' libraries (tests put their own classes first).
    std::vector<std::filesystem::path> classpath;
    // Where the makers' jar is looked for first: DIR/java/mobgates.jar (the assets folder); then the build's.
    std::filesystem::path assets_dir;
};
// Takes effect when the JVM starts; false (and nothing changes) when it already runs.
bool set_options(Options o);

struct Stats {
    bool started = false;
    double startup_ms = 0;    // JNI_CreateJavaVM and the bridge's class look-ups
    int64_t global_refs = 0;  // global references the bridge holds now
    int64_t proxies = 0;      // live proxies
    int64_t peak_global_refs = 0;
};
Stats stats();

// Starts the JVM now (else the first crossing does); throws JavaException when it cannot.
void start();
// Without starting it: why the JVM could not start (libjvm cannot be loaded, the makers' jar is missing), or
// empty when nothing is seen to be wrong.
std::string problem();
// Starts the JVM and loads these classes (dotted names): empty, or what did not load, with the class path.
std::string load_classes(const std::vector<std::string_view>& names);

// The backend's side of the bridge's calls (bridge.cpp).
ObjectRef create(std::string_view class_name, const Args& args);
Value call(const Object& self, std::string_view method, const Args& args);
Value call_static(std::string_view class_name, std::string_view method, const Args& args);
Value get_static(std::string_view class_name, std::string_view field);
ObjectRef make_proxy(std::string_view interface_name);

}  // namespace sdk::java::jvm
