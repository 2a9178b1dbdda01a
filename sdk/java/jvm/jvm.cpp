/*
 * Runs calls from C++ into Java over JNI, and calls from Java back into C++ through proxies.
 * Without a JDK the same functions exist but report or throw one fixed message. With one, a call
 * gets the thread's JNIEnv (starting the JVM if none is attached), finds the class, resolves a
 * member by reflection, converts the arguments, invokes, turns a pending Java exception into
 * JavaException and converts the result. Classes, methods, fields and shadow definitions are
 * cached in one process-wide state behind a mutex. Options only count before the start, and attach
 * must come before anything starts a JVM.
 */
#include "sdk/java/jvm.hpp"

#ifndef MOBGATES_HAVE_JNI

// A build without a JDK: the model only.
namespace sdk::java::jvm {
namespace {
// Being noreturn lets functions with a result type, such as create and call, consist of this call
// alone with no return statement.
[[noreturn]] void unavailable() {
    throw JavaException("this build has no JVM backend: no JDK was found when it was built");
}
}  // namespace
bool available() {
    return false;
}
bool set_options(Options) {
    return false;
}
Stats stats() {
    return {};
}
void start() {
    unavailable();
}
// Returns the text instead of throwing, so a caller can ask beforehand whether Java will work. The
// calls that need a JVM throw the same text.
std::string problem() {
    return "this build has no JVM backend: no JDK was found when it was built";
}
std::string load_classes(const std::vector<std::string_view>&) {
    return problem();
}
ObjectRef create(std::string_view, const Args&) {
    unavailable();
}
Value call(const Object&, std::string_view, const Args&) {
    unavailable();
}
Value call_static(std::string_view, std::string_view, const Args&) {
    unavailable();
}
Value get_static(std::string_view, std::string_view) {
    unavailable();
}
ObjectRef make_proxy(std::string_view) {
    unavailable();
}
}  // namespace sdk::java::jvm

#else

#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

#include "engine/core/clock.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/utf8.hpp"
#include "sdk/java/jvm/jni_env.hpp"

namespace sdk::java::jvm {

namespace detail {
// Atomic because the deleters that lower them run on whatever thread drops the last reference,
// without taking the mutex of Vm.
std::atomic<int64_t> global_refs{0}, peak_global_refs{0}, live_proxies{0};
}  // namespace detail

using namespace detail;

namespace {

// Looked up once when the JVM starts; global references kept for the life of the process.
struct Known {
    // Here klass is java.lang.Class, floating is java.lang.Float and handler is
    // com.mobgates.engine.NativeHandler, the only one that is not a class of the Java platform.
    jclass object, klass, string, integer, floating, boolean, throwable, reflect_proxy, handler;
    jobject int_type, float_type, boolean_type;  // int.class, float.class, boolean.class
    // Method ids are not references: they are never released, and they stay valid as long as their
    // class stays loaded.
    jmethodID class_get_methods, class_get_constructors, class_is_primitive, class_is_instance,
        class_is_assignable, executable_params, method_name;
    jmethodID class_get_name, class_get_method, class_get_constructor, class_get_field, class_is_interface,
        class_get_loader, method_return_type, method_modifiers, field_type, throwable_to_string, new_proxy,
        handler_init, integer_value, float_value, boolean_value;
};

// The one state of the backend. The mutex guards the caches, the options and the start; k is
// filled while the bridge starts and read without the lock afterwards.
struct Vm {
    // Not recursive: code that runs with it held must not call find_class, shadow, stats or env,
    // which lock it themselves.
    std::mutex mutex;
    Options options;
    bool started = false;
    // Once start_locked has set this, later starts throw the same text again instead of trying
    // once more.
    std::string failure;  // why the JVM could not start
    JavaVM* vm = nullptr;
    // Attach mode: the VM this library was loaded into, and the class loader of the launcher's classes, which
    // every class is found through (from a thread the native side started, FindClass asks the system class
    // loader, which on a phone knows none of the app's classes).
    bool hosted = false;
    bool hosted_stats = false;  // the stats file of a hosted bridge is started by the run, not at load
    jobject loader = nullptr;
    jmethodID load_class = nullptr;
    double startup_ms = 0;
    Known k{};
    // Keyed by dotted name. The transparent std::less<> lets a string_view be looked up without
    // building a string first.
    std::map<std::string, jclass, std::less<> > classes;
    // Shadow class definitions give JVM objects a name (and the interface flag) in the bridge's terms.
    std::map<std::string, std::unique_ptr<ClassDef>, std::less<> > shadows;
    // The result type is kept beside the id because invoke picks the JNI function by it
    // (CallIntMethodA, CallObjectMethodA and so on).
    struct Resolved {
        jmethodID id;
        Type result;
    };
    std::map<std::string, Resolved, std::less<> > methods;
    struct FieldRef {
        jfieldID id;
        Type type;
    };
    std::map<std::string, FieldRef, std::less<> > fields;
};
// Never destroyed: global references may be released by static destructors at exit.
Vm& vm() {
    static Vm* v = new Vm;
    return *v;
}

// JNI wants slashes where Java's own names have dots: "a.b.C$D" becomes "a/b/C$D". The dollar sign
// of a nested class stays as it is.
std::string slashed(std::string_view dotted) {
    std::string s(dotted);
    for (char& c : s)
        if (c == '.') c = '/';
    return s;
}

std::string dotted(std::string_view slashed_name) {
    std::string s(slashed_name);
    for (char& c : s)
        if (c == '/') c = '.';
    return s;
}

// `shown`: the name the error gives (the dotted one), when not `name` itself.
jclass global_class(JNIEnv* e, const char* name, std::string_view shown = {}) {
    // Takes no lock, so it can be used both during the start, with the mutex held, and from
    // find_class, without it. The caller owns the global reference it returns.
    const Vm& v = vm();
    jclass local = nullptr;
    if (v.loader) {
        // ClassLoader.loadClass takes the dotted name, unlike FindClass, so the slashed name is
        // turned back here.
        jstring n = e->NewStringUTF(dotted(name).c_str());
        local = n ? static_cast<jclass>(e->CallObjectMethod(v.loader, v.load_class, n)) : nullptr;
        // After an exception the returned value means nothing, so it is dropped. The exception
        // itself must be cleared before the next JNI calls, DeleteLocalRef aside; the caller gets
        // a ClassNotFoundException text instead.
        if (e->ExceptionCheck()) local = nullptr;
        e->ExceptionClear();
        if (n) e->DeleteLocalRef(n);
    } else {
        local = e->FindClass(name);
    }
    if (!local) {
        e->ExceptionClear();
        throw JavaException("java.lang.ClassNotFoundException: " + std::string(shown.empty() ? name : shown));
    }
    auto g = static_cast<jclass>(e->NewGlobalRef(local));
    // Deleted by hand because the start has no LocalFrame around it and looks up many classes in a
    // row.
    e->DeleteLocalRef(local);
    return g;
}

jmethodID method_id(JNIEnv* e, jclass c, const char* name, const char* sig, bool is_static = false) {
    jmethodID id = is_static ? e->GetStaticMethodID(c, name, sig) : e->GetMethodID(c, name, sig);
    if (!id) rethrow_pending(e);
    return id;
}

jobject primitive_class(JNIEnv* e, const char* box) {
    // FindClass cannot find a primitive type, but each box class holds it in its static field
    // TYPE: Integer.TYPE is int.class. The box must be a class of the Java platform, since
    // FindClass is used here even in attach mode.
    jclass c = e->FindClass(box);
    jfieldID f = e->GetStaticFieldID(c, "TYPE", "Ljava/lang/Class;");
    jobject t = e->GetStaticObjectField(c, f);
    jobject g = e->NewGlobalRef(t);
    e->DeleteLocalRef(t);
    e->DeleteLocalRef(c);
    return g;
}

void look_up_known(JNIEnv* e, Known& k) {
    // Uses global_class and not find_class, because start_locked calls this with the mutex held
    // and find_class would lock it again. In attach mode the loader must already be set, or
    // NativeHandler would be searched for in the wrong place.
    k.object = global_class(e, "java/lang/Object");
    k.klass = global_class(e, "java/lang/Class");
    k.string = global_class(e, "java/lang/String");
    k.integer = global_class(e, "java/lang/Integer");
    k.floating = global_class(e, "java/lang/Float");
    k.boolean = global_class(e, "java/lang/Boolean");
    k.throwable = global_class(e, "java/lang/Throwable");
    k.reflect_proxy = global_class(e, "java/lang/reflect/Proxy");
    k.handler = global_class(e, "com/mobgates/engine/NativeHandler");
    k.int_type = primitive_class(e, "java/lang/Integer");
    k.float_type = primitive_class(e, "java/lang/Float");
    k.boolean_type = primitive_class(e, "java/lang/Boolean");
    k.class_get_name = method_id(e, k.klass, "getName", "()Ljava/lang/String;");
    k.class_get_method = method_id(e, k.klass, "getMethod",
                                   "(Ljava/lang/String;[Ljava/lang/Class;)Ljava/lang/reflect/Method;");
    k.class_get_constructor =
        method_id(e, k.klass, "getConstructor", "([Ljava/lang/Class;)Ljava/lang/reflect/Constructor;");
    k.class_get_field = method_id(e, k.klass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    k.class_is_interface = method_id(e, k.klass, "isInterface", "()Z");
    k.class_get_methods = method_id(e, k.klass, "getMethods", "()[Ljava/lang/reflect/Method;");
    k.class_get_constructors = method_id(e, k.klass, "getConstructors", "()[Ljava/lang/reflect/Constructor;");
    k.class_is_primitive = method_id(e, k.klass, "isPrimitive", "()Z");
    k.class_is_instance = method_id(e, k.klass, "isInstance", "(Ljava/lang/Object;)Z");
    k.class_is_assignable = method_id(e, k.klass, "isAssignableFrom", "(Ljava/lang/Class;)Z");
    // Executable is the common base of Method and Constructor, so one id of getParameterTypes
    // serves both kinds in resolve and find_compatible.
    jclass executable = e->FindClass("java/lang/reflect/Executable");
    k.executable_params = method_id(e, executable, "getParameterTypes", "()[Ljava/lang/Class;");
    k.class_get_loader = method_id(e, k.klass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jclass method = e->FindClass("java/lang/reflect/Method");
    k.method_return_type = method_id(e, method, "getReturnType", "()Ljava/lang/Class;");
    k.method_modifiers = method_id(e, method, "getModifiers", "()I");
    k.method_name = method_id(e, method, "getName", "()Ljava/lang/String;");
    jclass field = e->FindClass("java/lang/reflect/Field");
    k.field_type = method_id(e, field, "getType", "()Ljava/lang/Class;");
    k.throwable_to_string = method_id(e, k.throwable, "toString", "()Ljava/lang/String;");
    k.new_proxy = method_id(e, k.reflect_proxy, "newProxyInstance",
                            "(Ljava/lang/ClassLoader;[Ljava/lang/Class;Ljava/lang/reflect/InvocationHandler;)"
                            "Ljava/lang/Object;",
                            true);
    // The constructor takes a long: the peer number by which handler_call later finds the C++
    // face.
    k.handler_init = method_id(e, k.handler, "<init>", "(J)V");
    k.integer_value = method_id(e, k.integer, "intValue", "()I");
    k.float_value = method_id(e, k.floating, "floatValue", "()F");
    k.boolean_value = method_id(e, k.boolean, "booleanValue", "()Z");
}

// The makers' libraries: the jar shipped with the assets, else the one built with the program.
std::filesystem::path jar_path(const Options& o) {
    std::filesystem::path shipped = o.assets_dir / "java" / "mobgates.jar";
    std::error_code ec;
    // With an empty assets_dir the path would be the relative "java/mobgates.jar" and might match
    // something in the working directory, hence the first test. With the error code a failing
    // check counts as not found and does not throw.
    if (!o.assets_dir.empty() && std::filesystem::exists(shipped, ec)) return shipped;
    return MOBGATES_JAVA_JAR;
}

// The JVM searches the entries in order, so classes in the options' class path win over those of
// the jar: two entries a.jar and b.jar give "a.jar:b.jar:" followed by the jar.
std::string class_path(const Options& o) {
    std::string cp;
    for (const auto& p : o.classpath) cp += p.string() + ":";
    return cp + jar_path(o).string();
}

// Tries the path fixed at build time, then JAVA_HOME, and returns the first library that loads.
// The reasons of the failed tries are joined with "; ", so the error names each one. This only
// loads the library; no JVM runs yet.
void* open_libjvm(std::string& error) {
    std::vector<std::string> tries{MOBGATES_LIBJVM};
    if (const char* home = std::getenv("JAVA_HOME"); home && *home)
        tries.push_back(std::string(home) + "/lib/server/libjvm.so");
    for (const auto& path : tries) {
        if (void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) return lib;
        error += std::string(error.empty() ? "" : "; ") + dlerror();
    }
    return nullptr;
}

void start_stats_file();

// What the JVM prints (its JNI checker's warnings among it) goes to standard error: standard output may be
// the trace.
jint JNICALL jvm_print(FILE*, const char* format, va_list args) {
    return std::vfprintf(stderr, format, args);
}

// Called with vm().mutex held.
void start_locked(Vm& v) {
    // Holding the mutex for the whole start makes other threads wait here and then find the JVM
    // running, so it is created once.
    if (v.started) return;
    if (!v.failure.empty()) throw JavaException(v.failure);
    auto begin = std::chrono::steady_clock::now();
    std::string error;
    void* lib = open_libjvm(error);
    if (!lib) {
        v.failure = "the JVM could not be loaded: " + error;
        throw JavaException(v.failure);
    }
    using CreateVm = jint (*)(JavaVM**, void**, void*);
    auto create_vm = reinterpret_cast<CreateVm>(dlsym(lib, "JNI_CreateJavaVM"));
    if (!create_vm) {
        v.failure = "the JVM library has no JNI_CreateJavaVM";
        throw JavaException(v.failure);
    }
    std::string cp = "-Djava.class.path=" + class_path(v.options);
    // -Xrs: the game keeps its own signal handling. A small serial heap keeps the footprint a phone's; the
    // small young generation is collected every few minutes instead of touching fresh pages for an hour.
    std::vector<std::string> opts{cp,
                                  "-Xrs",
                                  "-XX:+UseSerialGC",
                                  "-Xms16m",
                                  "-Xmx16m",
                                  "-Xmn1m",
                                  "-XX:ReservedCodeCacheSize=16m",
                                  "-XX:TieredStopAtLevel=1",
                                  "-XX:-UsePerfData",
                                  "-Djava.awt.headless=true"};
    std::vector<JavaVMOption> jopts;
    for (auto& o : opts) jopts.push_back({o.data(), nullptr});
    jopts.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&jvm_print)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(jopts.size());
    args.options = jopts.data();
    // An option this JVM does not know makes the creation fail instead of being skipped, so a
    // change to the list above has to fit the JVM in use.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* e = nullptr;
    if (create_vm(&v.vm, reinterpret_cast<void**>(&e), &args) != JNI_OK) {
        v.failure = "JNI_CreateJavaVM failed (class path " + cp + ")";
        throw JavaException(v.failure);
    }
    // The order matters: register_handler_natives registers on k.handler, which look_up_known
    // fills in. started is set only after all three succeed.
    try {
        look_up_known(e, v.k);
        register_handler_natives(e);
        register_host_natives(e);
    } catch (const JavaException& x) {
        v.failure =
            std::string("the bridge's Java classes are missing: ") + x.what() + " (class path " + cp + ")";
        throw JavaException(v.failure);
    }
    v.started = true;
    v.startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    start_stats_file();
}

// MOBGATES_JAVA_STATS=FILE: one JSON line a minute of game time with what the bridge holds and the process's
// resident memory (bench/jvm_soak.sh reads it).
void sample_stats(std::shared_ptr<std::FILE> out) {
    // The second number of statm is the resident size in pages. With pages of 4096 bytes the
    // factor below is 4, so 25000 pages are written as 100000 kB. If the file cannot be read the
    // value is 0.
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    Stats s = stats();
    std::fprintf(out.get(),
                 "{\"t\": %.1f, \"global_refs\": %lld, \"peak_global_refs\": %lld, \"proxies\": %lld, "
                 "\"rss_kb\": %ld, \"startup_ms\": %.1f}\n",
                 engine::Time::time_d(), static_cast<long long>(s.global_refs),
                 static_cast<long long>(s.peak_global_refs), static_cast<long long>(s.proxies),
                 resident * (sysconf(_SC_PAGESIZE) / 1024), s.startup_ms);
    // Flushed after each sample, so that a reader sees the lines while the program runs and they
    // survive a hard end.
    std::fflush(out.get());
    // Each sample books the next one 60 seconds of game time later. The captured pointer is what
    // keeps the file open between samples.
    engine::MainThread::post_at(engine::Time::time_d() + 60.0, [out] { sample_stats(out); });
}

void start_stats_file() {
    // Called with the mutex held by start_locked and load_classes. The first sample is therefore
    // posted and not taken here: sample_stats calls stats(), which locks that mutex.
    const char* path = std::getenv("MOBGATES_JAVA_STATS");
    if (!path || !*path) return;
    // A shared_ptr with its own deleter calls it for a null pointer too, and fclose must not be
    // given null, hence the test in the deleter.
    std::shared_ptr<std::FILE> out(std::fopen(path, "w"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    if (!out) return;
    engine::MainThread::post([out] { sample_stats(out); });
}

// Attach mode skips the start, since the VM was handed in; otherwise the first caller starts the
// JVM here and pays for it. Throws JavaException when the start fails.
JavaVM* running_vm() {
    Vm& v = vm();
    std::lock_guard lock(v.mutex);
    if (!v.hosted) start_locked(v);
    return v.vm;
}

// Detaches the threads this side attached, when they end.
struct Attached {
    // Set by env() only on threads it attached itself. It stays null on Java's own threads and on
    // any the JVM knew already, which this side must not detach.
    JavaVM* vm = nullptr;
    ~Attached() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attached attached;

}  // namespace

namespace detail {

jclass find_class(JNIEnv* e, std::string_view dotted) {
    Vm& v = vm();
    {
        std::lock_guard lock(v.mutex);
        // The reference belongs to the cache and lives as long as the process, so callers must not
        // delete it.
        if (auto it = v.classes.find(dotted); it != v.classes.end()) return it->second;
    }
    // Looked up without the lock, since a class loader may run Java code here. Two threads can
    // therefore look up the same class at once: the first to store it wins, and the other deletes
    // its own reference below and returns the stored one.
    jclass g = global_class(e, slashed(dotted).c_str(), dotted);
    std::lock_guard lock(v.mutex);
    auto [it, fresh] = v.classes.emplace(std::string(dotted), g);
    if (!fresh) e->DeleteGlobalRef(g);
    return it->second;
}

jclass lookup_class(JNIEnv* e, const char* slashed) {
    return global_class(e, slashed);
}

void attach(JavaVM* jvm, JNIEnv* e, jobject loader) {
    auto begin = std::chrono::steady_clock::now();
    Vm& v = vm();
    {
        std::lock_guard lock(v.mutex);
        // One process has one bridge state, so attaching comes too late once a JVM was started
        // here or an earlier attach succeeded.
        if (v.started) throw JavaException("the bridge already runs on a JVM");
        jclass loader_class = e->FindClass("java/lang/ClassLoader");
        if (!loader_class) rethrow_pending(e);
        v.load_class = method_id(e, loader_class, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        e->DeleteLocalRef(loader_class);
        // A global reference, because the local one is only good on this thread and until its
        // native call returns. It is set before look_up_known so that global_class already goes
        // through this loader.
        v.loader = e->NewGlobalRef(loader);
        v.vm = jvm;
        v.hosted = true;
    }
    // Runs without the lock, unlike the same three steps in start_locked: the loader and the VM
    // are stored by now, and loading classes through the loader runs Java code.
    try {
        look_up_known(e, v.k);
        register_handler_natives(e);
        register_host_natives(e);
    } catch (const JavaException& x) {
        std::lock_guard lock(v.mutex);
        v.failure = std::string("the bridge's Java classes are missing: ") + x.what();
        throw JavaException(v.failure);
    }
    std::lock_guard lock(v.mutex);
    v.started = true;
    v.startup_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace detail

namespace {

const ClassDef* shadow(std::string_view name, bool is_interface) {
    Vm& v = vm();
    std::lock_guard lock(v.mutex);
    // Entries are never removed, and each definition sits in its own unique_ptr, so the returned
    // pointer stays good while the map grows. is_interface counts only when the name is first
    // seen; later calls get the existing definition.
    auto it = v.shadows.find(name);
    if (it == v.shadows.end())
        it = v.shadows.emplace(std::string(name), std::make_unique<ClassDef>(std::string(name), is_interface))
                 .first;
    return it->second.get();
}

// The JNI descriptor of a java.lang.Class.
std::string descriptor(JNIEnv* e, jobject cls) {
    // Class.getName already gives arrays in descriptor form, with dots: "[I" stays "[I" and
    // "[Ljava.lang.String;" only gets slashes. Other classes need the L and the semicolon:
    // "java.util.List" becomes "Ljava/util/List;". Primitives come from the table.
    std::string n =
        from_java(e, static_cast<jstring>(checked(e, e->CallObjectMethod(cls, vm().k.class_get_name))));
    static const std::map<std::string, std::string, std::less<> > prim{
        {"void", "V"},   {"int", "I"},   {"float", "F"}, {"boolean", "Z"}, {"long", "J"},
        {"double", "D"}, {"short", "S"}, {"byte", "B"},  {"char", "C"}};
    if (auto it = prim.find(n); it != prim.end()) return it->second;
    std::string s = slashed(n);
    return n.starts_with("[") ? s : "L" + s + ";";
}

std::optional<Type> type_of_descriptor(std::string_view d) {
    if (d == "V") return Type::Void;
    if (d == "I") return Type::Int;
    if (d == "F") return Type::Float;
    if (d == "Z") return Type::Boolean;
    // Only a declared type of exactly String counts as a string. A method declared to return
    // Object or CharSequence gives an Object, even when the value is a string at run time.
    if (d == "Ljava/lang/String;") return Type::String;
    if (d.starts_with("L") || d.starts_with("[")) return Type::Object;
    return std::nullopt;  // long, double, short, byte, char: no such values cross this bridge
}

// The number is the first part of the cache key in resolve, so an instance and a static lookup of
// the same name and arguments do not share an entry.
enum class Kind { constructor, instance, static_method };

// The parameter classes for `args`: objects by their own class, or all as java.lang.Object.
jobjectArray param_classes(JNIEnv* e, const Args& args, bool objects_as_object) {
    const Known& k = vm().k;
    jobjectArray a = e->NewObjectArray(static_cast<jsize>(args.size()), k.klass, nullptr);
    for (std::size_t i = 0; i < args.size(); ++i) {
        jobject c = nullptr;
        switch (args[i].type()) {
            case Type::Int:
                c = k.int_type;
                break;
            case Type::Float:
                c = k.float_type;
                break;
            case Type::Boolean:
                c = k.boolean_type;
                break;
            case Type::String:
                c = k.string;
                break;
            default: {
                const ObjectRef& o = args[i].as_object();
                // A null object has no class of its own and is looked for as Object. find_class
                // may load the class and throws when it cannot be found.
                c = (!objects_as_object && o) ? find_class(e, o->class_name()) : k.object;
            }
        }
        e->SetObjectArrayElement(a, static_cast<jsize>(i), c);
    }
    return a;
}

// The first public method (or constructor) of that name whose parameters take `args` as Java would: a
// primitive exactly, a reference type any object it is assignable from, or null. For calls that neither
// the objects' own classes nor Object fit (a null argument, a parameter of a supertype).
jobject find_compatible(JNIEnv* e, jclass cls, std::string_view name, const Args& args, bool constructor) {
    const Known& k = vm().k;
    auto all = static_cast<jobjectArray>(
        checked(e, e->CallObjectMethod(cls, constructor ? k.class_get_constructors : k.class_get_methods)));
    if (!all) return nullptr;
    // The first fit wins, with no search for the most specific overload as javac does, and Java
    // does not specify the order of getMethods. Where two overloads fit a null argument, either
    // may be chosen.
    for (jsize i = 0; i < e->GetArrayLength(all); ++i) {
        jobject m = e->GetObjectArrayElement(all, i);
        if (!constructor) {
            auto n = static_cast<jstring>(checked(e, e->CallObjectMethod(m, k.method_name)));
            bool same = from_java(e, n) == name;
            e->DeleteLocalRef(n);
            if (!same) {
                e->DeleteLocalRef(m);
                continue;
            }
        }
        auto params = static_cast<jobjectArray>(checked(e, e->CallObjectMethod(m, k.executable_params)));
        bool fits = e->GetArrayLength(params) == static_cast<jsize>(args.size());
        // Stops at the first parameter that does not fit. With no arguments the loop is skipped,
        // and a method without parameters fits.
        for (std::size_t j = 0; fits && j < args.size(); ++j) {
            jobject p = e->GetObjectArrayElement(params, static_cast<jsize>(j));
            switch (args[j].type()) {
                case Type::Int:
                    fits = e->IsSameObject(p, k.int_type);
                    break;
                case Type::Float:
                    fits = e->IsSameObject(p, k.float_type);
                    break;
                case Type::Boolean:
                    fits = e->IsSameObject(p, k.boolean_type);
                    break;
                case Type::String:
                    // Asks whether the parameter can hold a String, so Object and CharSequence fit
                    // as well as String itself.
                    fits = checked(e, e->CallBooleanMethod(p, k.class_is_assignable, k.string)) == JNI_TRUE;
                    break;
                default: {
                    const ObjectRef& o = args[j].as_object();
                    // An object without a Java reference fits nothing. A null fits each reference
                    // type but no primitive, so isPrimitive decides for it.
                    fits = o ? (o->java_ref() &&
                                checked(e, e->CallBooleanMethod(p, k.class_is_instance,
                                                                raw(o->java_ref()))) == JNI_TRUE)
                             : checked(e, e->CallBooleanMethod(p, k.class_is_primitive)) != JNI_TRUE;
                }
            }
            e->DeleteLocalRef(p);
        }
        e->DeleteLocalRef(params);
        if (fits) return m;
        // References are deleted as the loop goes, because a class can have hundreds of public
        // methods and they would pile up in the caller's frame. The one that fits is returned as a
        // local reference.
        e->DeleteLocalRef(m);
    }
    return nullptr;
}

// Finds the method for `args` by reflection, then its id by the JNI signature built from the parameter
// and result types. Cached by class, name and argument types.
Vm::Resolved resolve(JNIEnv* e, jclass cls, std::string_view cls_name, std::string_view name,
                     const Args& args, Kind kind) {
    // For an instance method show of a.B called with an object of class a.C the key is
    // "1a.B.show|a.C". Arguments are part of it because another set may pick another overload. A
    // null object adds only the name of its type.
    std::string key =
        std::to_string(static_cast<int>(kind)) + std::string(cls_name) + "." + std::string(name);
    for (const Value& a : args) {
        key += "|";
        key += a.type() == Type::Object && a.as_object() ? a.as_object()->class_name() : type_name(a.type());
    }
    Vm& v = vm();
    {
        std::lock_guard lock(v.mutex);
        if (auto it = v.methods.find(key); it != v.methods.end()) return it->second;
    }
    const Known& k = v.k;
    LocalFrame frame(e);
    jstring jname = to_java(e, name);
    // First the objects' own classes, then Object for each of them, then the search in
    // find_compatible. list.add(x) with x of class a.C fails at first, as no add takes an a.C, and
    // is found on the second try as add(Object).
    for (int attempt = 0; attempt < 3; ++attempt) {
        jobject m = nullptr;
        if (attempt < 2) {
            jobjectArray wanted = param_classes(e, args, attempt == 1);
            m = kind == Kind::constructor ? e->CallObjectMethod(cls, k.class_get_constructor, wanted)
                                          : e->CallObjectMethod(cls, k.class_get_method, jname, wanted);
        } else {
            m = find_compatible(e, cls, name, args, kind == Kind::constructor);
        }
        if (e->ExceptionCheck() || !m) {
            // getMethod and getConstructor report a miss by throwing. That is expected here and
            // must be cleared before the next try makes JNI calls.
            e->ExceptionClear();
            continue;
        }
        auto params = static_cast<jobjectArray>(checked(e, e->CallObjectMethod(m, k.executable_params)));
        bool is_static = false;
        std::string result = "V";
        if (kind != Kind::constructor) {
            is_static = (checked(e, e->CallIntMethod(m, k.method_modifiers)) & 0x0008) != 0;
            result = descriptor(e, checked(e, e->CallObjectMethod(m, k.method_return_type)));
            // A method of the right name and parameters but the wrong kind is passed over, and the
            // next attempt goes on: a static id must not be used with an instance call, nor the
            // other way round.
            if (is_static != (kind == Kind::static_method)) continue;
        }
        std::string sig = "(";
        // Built from the declared parameter types and not from the arguments, since JNI matches
        // descriptors exactly. For add(Object) called with an a.C the signature is
        // "(Ljava/lang/Object;)Z". Constructors use V as their result.
        for (jsize i = 0; i < e->GetArrayLength(params); ++i)
            sig += descriptor(e, e->GetObjectArrayElement(params, i));
        sig += ")" + result;
        auto t = type_of_descriptor(result);
        if (!t)
            throw JavaException("java.lang.UnsupportedOperationException: " + std::string(cls_name) + "." +
                                std::string(name) + " returns " + result +
                                ", which does not cross the bridge");
        jmethodID id =
            kind == Kind::static_method
                ? e->GetStaticMethodID(cls, std::string(name).c_str(), sig.c_str())
                : e->GetMethodID(cls, kind == Kind::constructor ? "<init>" : std::string(name).c_str(),
                                 sig.c_str());
        if (!id) rethrow_pending(e);
        Vm::Resolved r{id, *t};
        std::lock_guard lock(v.mutex);
        // If another thread resolved the same key meanwhile, emplace keeps its entry. Both hold
        // the same id, so returning the own one is fine.
        v.methods.emplace(std::move(key), r);
        return r;
    }
    const char* what = kind == Kind::constructor     ? "constructor "
                       : kind == Kind::static_method ? "static method "
                                                     : "method ";
    throw JavaException(std::string("java.lang.NoSuchMethodError: no ") + what + std::string(cls_name) +
                        (kind == Kind::constructor ? "" : "." + std::string(name)) + signature_text(args));
}

std::vector<jvalue> to_jvalues(JNIEnv* e, const Args& args) {
    // Strings become new local references, so the caller needs a LocalFrame that outlives the
    // invocation. Objects are passed by their global reference without a copy, and the Args must
    // keep them alive until the call is over.
    std::vector<jvalue> out(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const Value& a = args[i];
        switch (a.type()) {
            case Type::Int:
                out[i].i = a.as_int();
                break;
            case Type::Float:
                out[i].f = a.as_float();
                break;
            case Type::Boolean:
                out[i].z = a.as_bool() ? JNI_TRUE : JNI_FALSE;
                break;
            case Type::String:
                out[i].l = to_java(e, a.as_string());
                break;
            default: {
                const ObjectRef& o = a.as_object();
                if (o && !o->java_ref())
                    throw JavaException("java.lang.IllegalArgumentException: " + o->class_name() +
                                        " is not an object of the JVM");
                out[i].l = o ? raw(o->java_ref()) : nullptr;
            }
        }
    }
    return out;
}

ObjectRef wrap(JNIEnv* e, jobject local) {
    if (!local) return nullptr;
    // The object is named by its class at run time, not by the declared result type: a method
    // declared to return List may give an object named java.util.ArrayList. The global reference
    // lets it outlive the caller's LocalFrame.
    return Object::from_java(shadow(class_name_of(e, local), false), make_global(e, local), false);
}

Value result_of(JNIEnv* e, Type t, jobject o) {
    // A null String from Java becomes a null object, so that it differs from an empty string.
    if (t == Type::String) return o ? Value(from_java(e, static_cast<jstring>(o))) : Value(ObjectRef{});
    return Value(wrap(e, o));
}

Value invoke(JNIEnv* e, jobject self, jclass cls, const Vm::Resolved& r, const std::vector<jvalue>& a) {
    const jvalue* p = a.data();
    Value out;
    // A null self means a static call, in which only cls is used; for an instance call cls is not
    // used here. Each branch looks for an exception before the returned value is read, because
    // after a throw that value means nothing.
    bool is_static = self == nullptr;
    switch (r.result) {
        case Type::Void:
            is_static ? e->CallStaticVoidMethodA(cls, r.id, p) : e->CallVoidMethodA(self, r.id, p);
            break;
        case Type::Int: {
            jint v = is_static ? e->CallStaticIntMethodA(cls, r.id, p) : e->CallIntMethodA(self, r.id, p);
            rethrow_pending(e);
            return Value(static_cast<int32_t>(v));
        }
        case Type::Float: {
            jfloat v =
                is_static ? e->CallStaticFloatMethodA(cls, r.id, p) : e->CallFloatMethodA(self, r.id, p);
            rethrow_pending(e);
            return Value(static_cast<float>(v));
        }
        case Type::Boolean: {
            jboolean v =
                is_static ? e->CallStaticBooleanMethodA(cls, r.id, p) : e->CallBooleanMethodA(self, r.id, p);
            rethrow_pending(e);
            return Value(v == JNI_TRUE);
        }
        default: {
            jobject v =
                is_static ? e->CallStaticObjectMethodA(cls, r.id, p) : e->CallObjectMethodA(self, r.id, p);
            rethrow_pending(e);
            return result_of(e, r.result, v);
        }
    }
    rethrow_pending(e);
    return out;
}

// The proxies Java may call: handler peer number -> the C++ face (gone once its last ObjectRef is).
struct Peers {
    std::mutex mutex;
    // Weak, so that being registered does not keep a proxy alive on the C++ side.
    std::map<int64_t, std::weak_ptr<Object> > faces;
    // Numbers are not used twice, so a late call from Java with the number of a proxy already gone
    // finds nobody and cannot reach a newer one.
    int64_t next = 1;
};
Peers& peers() {
    // Never destroyed, like Vm: a proxy released by a static destructor at exit still locks this
    // and erases its number.
    static Peers* p = new Peers;
    return *p;
}

Value boxed_value(JNIEnv* e, jobject o) {
    // Java passes the arguments of a proxy call boxed. Integer, Float, Boolean and String are
    // unpacked; anything else, a Long for instance, is wrapped as an object.
    const Known& k = vm().k;
    if (!o) return Value(ObjectRef{});
    if (e->IsInstanceOf(o, k.integer))
        return Value(static_cast<int32_t>(checked(e, e->CallIntMethod(o, k.integer_value))));
    if (e->IsInstanceOf(o, k.floating))
        return Value(static_cast<float>(checked(e, e->CallFloatMethod(o, k.float_value))));
    if (e->IsInstanceOf(o, k.boolean))
        return Value(checked(e, e->CallBooleanMethod(o, k.boolean_value)) == JNI_TRUE);
    if (e->IsInstanceOf(o, k.string)) return Value(from_java(e, static_cast<jstring>(o)));
    return Value(wrap(e, o));
}

// NativeHandler.call(long peer, String method, Object[] args), on whatever Java thread calls the proxy.
void JNICALL handler_call(JNIEnv* e, jclass, jlong peer, jstring method, jobjectArray args) {
    // Declared outside the locked block: should this become the last reference, the proxy's
    // deleter runs when the function ends and takes the same mutex, which must be free by then.
    ObjectRef face;
    {
        Peers& p = peers();
        std::lock_guard lock(p.mutex);
        if (auto it = p.faces.find(peer); it != p.faces.end()) face = it->second.lock();
    }
    if (!face) return;  // the C++ side has let the proxy go: nobody to tell
    try {
        Args a;
        // An InvocationHandler gets null instead of an empty array when the method has no
        // parameters.
        jsize n = args ? e->GetArrayLength(args) : 0;
        for (jsize i = 0; i < n; ++i) {
            jobject x = e->GetObjectArrayElement(args, i);
            a.push_back(boxed_value(e, x));
            if (x) e->DeleteLocalRef(x);
        }
        Proxy::post(face, from_java(e, method), std::move(a));
    } catch (const std::exception& x) {
        // A C++ exception must not unwind through the Java frames that called this, so it is
        // handed over as a Java one, thrown when this native method returns.
        jclass iae = e->FindClass("java/lang/IllegalArgumentException");
        if (iae) e->ThrowNew(iae, x.what());
    }
}

}  // namespace

namespace detail {
// Needs k.handler, so look_up_known must run first. Name and signature have to match the native
// method declared in NativeHandler; a mismatch makes RegisterNatives raise NoSuchMethodError,
// which is rethrown here.
void register_handler_natives(JNIEnv* e) {
    JNINativeMethod m{const_cast<char*>("call"),
                      const_cast<char*>("(JLjava/lang/String;[Ljava/lang/Object;)V"),
                      reinterpret_cast<void*>(&handler_call)};
    if (e->RegisterNatives(vm().k.handler, &m, 1) != JNI_OK) rethrow_pending(e);
}
}  // namespace detail

// ---- detail -------------------------------------------------------------------------------------------

namespace detail {

JNIEnv* env() {
    JavaVM* jvm = running_vm();
    JNIEnv* e = nullptr;
    // The common case: a thread of Java's own, or one attached earlier. Only the branch below
    // attaches, and it notes the VM so that the thread is detached when it ends. As a daemon, an
    // attached thread does not hold up the JVM's shutdown.
    if (jvm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_10) == JNI_OK) return e;
    if (jvm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr) != JNI_OK)
        throw JavaException("this thread could not be attached to the JVM");
    attached.vm = jvm;
    return e;
}

std::shared_ptr<void> make_global(JNIEnv* e, jobject local) {
    if (!local) return nullptr;
    jobject g = e->NewGlobalRef(local);
    int64_t n = global_refs.fetch_add(1) + 1;
    int64_t peak = peak_global_refs.load();
    // Raises the peak without a lock. A failed exchange loads the present peak into the variable:
    // with n = 7 and peak 5, another thread storing 6 leads to a retry, and one storing 9 ends the
    // loop.
    while (n > peak && !peak_global_refs.compare_exchange_weak(peak, n)) {
    }
    // Runs on whatever thread drops the last copy, perhaps one the JVM has never seen. env() then
    // attaches it, since DeleteGlobalRef needs a JNIEnv of the calling thread.
    return std::shared_ptr<void>(g, [](void* p) {
        JavaVM* jvm = vm().vm;
        JNIEnv* e = nullptr;
        global_refs.fetch_sub(1);
        if (jvm->GetEnv(reinterpret_cast<void**>(&e), JNI_VERSION_10) != JNI_OK) {
            // A JVM that is ending (the launcher's System.exit runs the static destructors) takes no new
            // thread; its references go with it.
            try {
                e = env();
            } catch (const JavaException&) {
                return;
            }
        }
        e->DeleteGlobalRef(static_cast<jobject>(p));
    });
}

jstring to_java(JNIEnv* e, std::string_view s) {
    // UTF-8 to UTF-16 (JNI's NewStringUTF takes modified UTF-8, which differs outside the BMP).
    std::u16string u;
    u.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;  // for a byte that starts no well-formed sequence
        const std::size_t n = c < 0x80 ? 1 : engine::utf8_length(s, i);
        if (n == 0) {
            // Skips just this one byte and writes one U+FFFD for it, so the text after a broken
            // sequence is still read.
            ++i;
        } else {
            // The lead byte gives its low bits and each following byte six more. For the bytes E2
            // 82 AC: E2 & 0F is 2, then 82 hex, then 20AC hex, the euro sign.
            cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
            for (std::size_t j = 1; j < n; ++j)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
            i += n;
        }
        // Beyond 16 bits UTF-16 needs a pair. U+1F600 less 10000 hex is F600 hex; its upper ten
        // bits are 3D and its lower ten 200, which gives D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            u.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            u.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            u.push_back(static_cast<char16_t>(cp));
        }
    }
    jstring j = e->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    rethrow_pending(e);
    return j;
}

std::string from_java(JNIEnv* e, jstring s) {
    // A null string gives an empty one. Callers that must tell the two apart test for null first,
    // as result_of does.
    if (!s) return {};
    jsize n = e->GetStringLength(s);
    std::u16string u(static_cast<std::size_t>(n), u'\0');
    e->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
    std::string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        char32_t cp = u[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            // Joins the pair: D83D and DE00 give 10000 + (3D << 10) + 200 hex, which is 1F600. The
            // extra step of i skips the second half, which is used up here.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // half a pair: no UTF-8 for it
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string class_name_of(JNIEnv* e, jobject o) {
    // Needs a non-null object. The local references are deleted by hand, so that this can be
    // called often within one frame.
    jclass c = e->GetObjectClass(o);
    auto n = static_cast<jstring>(checked(e, e->CallObjectMethod(c, vm().k.class_get_name)));
    std::string s = from_java(e, n);
    e->DeleteLocalRef(n);
    e->DeleteLocalRef(c);
    return s;
}

void rethrow_pending(JNIEnv* e) {
    if (!e->ExceptionCheck()) return;
    jthrowable t = e->ExceptionOccurred();
    // Cleared before toString is called, because JNI forbids such calls while an exception is
    // pending. The local reference t still holds the exception.
    e->ExceptionClear();
    auto text = static_cast<jstring>(e->CallObjectMethod(t, vm().k.throwable_to_string));
    // toString is Java code and may throw as well. That second exception is cleared, and a plain
    // text stands in for the message.
    std::string msg =
        e->ExceptionCheck() ? (e->ExceptionClear(), std::string("java.lang.Throwable")) : from_java(e, text);
    if (text) e->DeleteLocalRef(text);
    e->DeleteLocalRef(t);
    throw JavaException(msg);
}

}  // namespace detail

// ---- The backend's calls --------------------------------------------------------------------------------

bool available() {
    return true;
}

bool set_options(Options o) {
    Vm& v = vm();
    std::lock_guard lock(v.mutex);
    // The options are read when the JVM starts, so a later change would have no effect. The caller
    // learns this from false.
    if (v.started) return false;
    v.options = std::move(o);
    return true;
}

Stats stats() {
    Vm& v = vm();
    std::lock_guard lock(v.mutex);
    return {v.started, v.startup_ms, global_refs.load(), live_proxies.load(), peak_global_refs.load()};
}

void start() {
    running_vm();
}

std::string problem() {
    Vm& v = vm();
    std::lock_guard lock(v.mutex);
    // An empty text means no problem was found. The checks below load the library but start no
    // JVM, so they can run before a decision to use Java.
    if (v.started || v.hosted) return {};
    if (!v.failure.empty()) return v.failure;
    std::string error;
    if (!open_libjvm(error)) return "the JVM could not be loaded: " + error;
    const std::filesystem::path jar = jar_path(v.options);
    std::error_code ec;
    if (!std::filesystem::exists(jar, ec)) return "the makers' Java libraries are missing: " + jar.string();
    // The JVM skips a class path entry it cannot open without a word; every class in it is then missing.
    char magic[4] = {};
    std::ifstream in(jar, std::ios::binary);
    if (!in.read(magic, sizeof magic) ||
        std::string_view(magic, sizeof magic) != std::string_view("PK\3\4", 4))
        return "the makers' Java libraries are not a jar: " + jar.string();
    return {};
}

std::string load_classes(const std::vector<std::string_view>& names) {
    {
        // Loaded by Java, the bridge was attached before any run: the stats are sampled in the first run's
        // frames, which start here (at load their samples would go to no run).
        Vm& v = vm();
        std::lock_guard lock(v.mutex);
        if (v.hosted && !v.hosted_stats) {
            v.hosted_stats = true;
            start_stats_file();
        }
    }
    // Starts the JVM if need be and stops at the first class that is missing. Gives an empty text
    // on success and an error text otherwise; it does not let a JavaException out.
    try {
        JNIEnv* e = detail::env();
        for (std::string_view n : names) detail::find_class(e, n);
        return {};
    } catch (const JavaException& x) {
        std::string what = x.what();
        Vm& v = vm();
        std::lock_guard lock(v.mutex);
        // The class path is added to help find a missing jar, but not twice when the start's own
        // failure text names it, and not in attach mode, where classes come from the loader.
        if (v.hosted || what.find("(class path") != std::string::npos) return what;
        return what + " (class path " + class_path(v.options) + ")";
    }
}

ObjectRef create(std::string_view class_name, const Args& args) {
    JNIEnv* e = env();
    // Opened before the first local reference is made and closed on each way out, exceptions
    // included. The result is built before the frame closes, so wrap can still take its global
    // reference from the local one.
    LocalFrame frame(e);
    jclass cls = find_class(e, class_name);
    auto r = resolve(e, cls, class_name, "<init>", args, Kind::constructor);
    auto a = to_jvalues(e, args);
    jobject o = e->NewObjectA(cls, r.id, a.data());
    rethrow_pending(e);
    return wrap(e, o);
}

Value call(const Object& self, std::string_view method, const Args& args) {
    JNIEnv* e = env();
    LocalFrame frame(e);
    // self must have a Java reference, as GetObjectClass needs a real object. The method is looked
    // for on the object's class at run time, so public methods beyond its declared interface are
    // found too.
    jobject o = raw(self.java_ref());
    jclass cls = e->GetObjectClass(o);
    auto r = resolve(e, cls, self.class_name(), method, args, Kind::instance);
    return invoke(e, o, cls, r, to_jvalues(e, args));
}

Value call_static(std::string_view class_name, std::string_view method, const Args& args) {
    JNIEnv* e = env();
    LocalFrame frame(e);
    jclass cls = find_class(e, class_name);
    auto r = resolve(e, cls, class_name, method, args, Kind::static_method);
    return invoke(e, nullptr, cls, r, to_jvalues(e, args));
}

Value get_static(std::string_view class_name, std::string_view field) {
    JNIEnv* e = env();
    LocalFrame frame(e);
    jclass cls = find_class(e, class_name);
    // Class and field name are enough for a key, since fields have no overloads.
    std::string key = std::string(class_name) + "." + std::string(field);
    Vm& v = vm();
    std::optional<Vm::FieldRef> f;
    {
        std::lock_guard lock(v.mutex);
        if (auto it = v.fields.find(key); it != v.fields.end()) f = it->second;
    }
    if (!f) {
        // getField sees public fields, inherited ones too, static or not. An instance field gets
        // past this step, but GetStaticFieldID below raises NoSuchFieldError for it.
        jobject rf = e->CallObjectMethod(cls, v.k.class_get_field, to_java(e, field));
        if (e->ExceptionCheck() || !rf) {
            e->ExceptionClear();
            throw JavaException("java.lang.NoSuchFieldError: no static field " + key);
        }
        std::string d = descriptor(e, checked(e, e->CallObjectMethod(rf, v.k.field_type)));
        auto t = type_of_descriptor(d);
        // A field of type long, for example, has the descriptor "J", for which there is no type on
        // this side, and is refused with its descriptor in the message.
        if (!t || *t == Type::Void)
            throw JavaException("java.lang.UnsupportedOperationException: " + key + " is " + d);
        jfieldID id = e->GetStaticFieldID(cls, std::string(field).c_str(), d.c_str());
        if (!id) rethrow_pending(e);
        f = Vm::FieldRef{id, *t};
        std::lock_guard lock(v.mutex);
        v.fields.emplace(key, *f);
    }
    // Only the id and the type are cached; the value is read afresh on each call.
    switch (f->type) {
        case Type::Int:
            return Value(static_cast<int32_t>(e->GetStaticIntField(cls, f->id)));
        case Type::Float:
            return Value(static_cast<float>(e->GetStaticFloatField(cls, f->id)));
        case Type::Boolean:
            return Value(e->GetStaticBooleanField(cls, f->id) == JNI_TRUE);
        default:
            return result_of(e, f->type, e->GetStaticObjectField(cls, f->id));
    }
}

ObjectRef make_proxy(std::string_view interface_name) {
    JNIEnv* e = env();
    LocalFrame frame(e);
    const Known& k = vm().k;
    jclass cls = find_class(e, interface_name);
    if (checked(e, e->CallBooleanMethod(cls, k.class_is_interface)) != JNI_TRUE)
        throw JavaException("java.lang.IllegalArgumentException: " + std::string(interface_name) +
                            " is not an interface");
    Peers& p = peers();
    int64_t peer;
    {
        std::lock_guard lock(p.mutex);
        // The number is taken before the Java objects exist because the handler gets it in its
        // constructor. If a later step throws, the number is simply left unused.
        peer = p.next++;
    }
    jobject handler = e->NewObject(k.handler, k.handler_init, static_cast<jlong>(peer));
    rethrow_pending(e);
    // Null for an interface of the Java platform itself, such as java.lang.Runnable.
    // newProxyInstance takes a null loader to mean the bootstrap one.
    jobject loader = checked(e, e->CallObjectMethod(cls, k.class_get_loader));
    jobjectArray ifaces = e->NewObjectArray(1, k.klass, cls);
    jobject proxy = e->CallStaticObjectMethod(k.reflect_proxy, k.new_proxy, loader, ifaces, handler);
    rethrow_pending(e);
    std::shared_ptr<void> g = make_global(e, proxy);
    // Letting the face go also unhooks the peer, so later calls from Java find nobody and are dropped.
    std::shared_ptr<void> ref(g.get(), [g, peer](void*) mutable {
        {
            Peers& p = peers();
            std::lock_guard lock(p.mutex);
            p.faces.erase(peer);
        }
        g.reset();
        live_proxies.fetch_sub(1);
    });
    ObjectRef face = Object::from_java(shadow(interface_name, true), std::move(ref), true);
    live_proxies.fetch_add(1);
    std::lock_guard lock(p.mutex);
    // Registered last, once the face exists. Java has not been handed the proxy yet, so no call
    // through it can come in before this entry is there.
    p.faces[peer] = face;
    return face;
}

}  // namespace sdk::java::jvm

#endif
