// SPDX-License-Identifier: MIT
// What the JNI backend's files share: the running JVM, the calling thread's JNIEnv, global and local
// references, strings and Java exceptions. Only built with a JDK (MOBGATES_HAVE_JNI).
#pragma once
#include <jni.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace sdk::java::jvm::detail {

// The JNIEnv of this thread; a thread the JVM does not know is attached (as a daemon) and detached when it
// ends. Starts the JVM on first use.
JNIEnv* env();

// Counts of what the bridge holds, for stats().
extern std::atomic<int64_t> global_refs, peak_global_refs, live_proxies;

// A global reference to `local` (null for a null object), deleted with the last copy.
std::shared_ptr<void> make_global(JNIEnv* e, jobject local);
inline jobject raw(const std::shared_ptr<void>& g) {
    return static_cast<jobject>(g.get());
}

// Local references made inside one crossing go with it.
class LocalFrame {
  public:
    explicit LocalFrame(JNIEnv* e, jint capacity = 32) : e_(e) { e_->PushLocalFrame(capacity); }
    ~LocalFrame() { e_->PopLocalFrame(nullptr); }
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;

  private:
    JNIEnv* e_;
};

jstring to_java(JNIEnv* e, std::string_view utf8);
std::string from_java(JNIEnv* e, jstring s);
// The class name of an object, as Class.getName() gives it.
std::string class_name_of(JNIEnv* e, jobject o);

// When a Java exception is pending: clears it and throws JavaException with its text (Throwable.toString()).
void rethrow_pending(JNIEnv* e);

// `result` of a call into Java, once its exception (if any) is turned into JavaException: every such call is
// looked at before the next JNI call, as the JVM's own checker demands.
template <class R>
R checked(JNIEnv* e, R result) {
    rethrow_pending(e);
    return result;
}

// Attach mode: the bridge runs on `vm`, the JVM this library was loaded into (never one of its own), and
// finds every class through `loader`, the class loader of the launcher's classes, captured on the launcher's
// thread. Throws JavaException when the bridge's classes cannot be found through it.
void attach(JavaVM* vm, JNIEnv* e, jobject loader);

// A class by its dotted name, looked up once (through the launcher's class loader in attach mode) and kept as
// a global reference, so that any thread finds it.
jclass find_class(JNIEnv* e, std::string_view dotted);
// The same lookup by slashed name, uncached: a new global reference the caller deletes. For the start, while
// the bridge's lock is held.
jclass lookup_class(JNIEnv* e, const char* slashed);

// The classes the native side registers methods on (Host, NativeHandler).
void register_host_natives(JNIEnv* e);
void register_handler_natives(JNIEnv* e);

}  // namespace sdk::java::jvm::detail
