/*
 * Routes each C++ call into Java either to host-side classes kept in a registry or to the JVM
 * functions. One process-wide switch decides this for creation, static calls, static fields and
 * new proxies, whereas an instance call goes by what the object itself holds. On the registry path
 * a class is found by name, a member by its exact argument types, and the stored function runs.
 * Calls the other way enter through post, which queues them for the main thread, or deliver, which
 * answers in place. A class has to be defined before objects of it are made, because they keep a
 * pointer to it.
 */
#include "sdk/java/bridge.hpp"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>

#include "engine/core/log.hpp"
#include "engine/core/main_thread.hpp"
#include "engine/core/trace.hpp"
#include "sdk/java/jvm.hpp"

namespace sdk::java {

namespace {
// Relaxed ordering is enough because no other data is published through this value.
std::atomic<Backend> selected{Backend::Model};
bool over_jvm() {
    return selected.load(std::memory_order_relaxed) == Backend::Jvm;
}
}  // namespace

// The check comes before the store, so a refused switch leaves the previous backend selected.
// Objects that already exist are not converted: their calls follow their own Java reference, not
// this setting.
void set_backend(Backend b) {
    if (b == Backend::Jvm && !jvm::available())
        throw JavaException("this build has no JVM backend: no JDK was found when it was built");
    selected.store(b, std::memory_order_relaxed);
}
Backend backend() {
    return selected.load(std::memory_order_relaxed);
}

// These names end up in exception texts and in the trace. The "?" is reached only by a number
// outside the enum.
const char* type_name(Type t) {
    switch (t) {
        case Type::Void:
            return "void";
        case Type::Int:
            return "int";
        case Type::Float:
            return "float";
        case Type::Boolean:
            return "boolean";
        case Type::String:
            return "String";
        case Type::Object:
            return "Object";
    }
    return "?";
}

// ---- Value ----------------------------------------------------------------------------------------------

Type Value::type() const {
    // The cases are positions in the variant declared in the header, so reordering its
    // alternatives means renumbering them here. Index 0, the empty state, falls to the default and
    // reads as Void.
    switch (v_.index()) {
        case 1:
            return Type::Int;
        case 2:
            return Type::Float;
        case 3:
            return Type::Boolean;
        case 4:
            return Type::String;
        case 5:
            return Type::Object;
        default:
            return Type::Void;
    }
}

namespace {
// Being noreturn, it lets the accessors end without a return statement. Calling as_int on a string
// gives "java.lang.ClassCastException: String is not int".
[[noreturn]] void wrong_type(Type want, Type have) {
    throw JavaException(std::string("java.lang.ClassCastException: ") + type_name(have) + " is not " +
                        type_name(want));
}
}  // namespace

// Nothing is converted: a Value holding 1.0f throws here instead of giving 1.
int32_t Value::as_int() const {
    if (auto* p = std::get_if<int32_t>(&v_)) return *p;
    wrong_type(Type::Int, type());
}
float Value::as_float() const {
    if (auto* p = std::get_if<float>(&v_)) return *p;
    wrong_type(Type::Float, type());
}
bool Value::as_bool() const {
    if (auto* p = std::get_if<bool>(&v_)) return *p;
    wrong_type(Type::Boolean, type());
}
// The reference points into this Value, so it must not outlive it; copy the string when the Value
// is a temporary, such as the result of a call.
const std::string& Value::as_string() const {
    if (auto* p = std::get_if<std::string>(&v_)) return *p;
    wrong_type(Type::String, type());
}
// A null object passes, since it still holds the ObjectRef alternative. A default Value is void
// and throws.
const ObjectRef& Value::as_object() const {
    if (auto* p = std::get_if<ObjectRef>(&v_)) return *p;
    wrong_type(Type::Object, type());
}

// An int and a string give "(int, String)"; an empty list gives "()".
std::string signature_text(const Args& args) {
    std::string s = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += type_name(args[i].type());
    }
    return s + ")";
}

namespace {

// Types must be equal one by one, with no widening from int to float. Objects compare only as
// Object, whatever their class and even when null, so overloads that differ only in an object's
// class look the same here.
bool matches(const std::vector<Type>& params, const Args& args) {
    if (params.size() != args.size()) return false;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i] != args[i].type()) return false;
    return true;
}

// An object is written as its class name and a null one as JSON null. A void value is null too, so
// the type entry is what tells them apart.
nlohmann::ordered_json trace_args(const Args& args) {
    auto out = nlohmann::ordered_json::array();
    for (const Value& v : args) {
        nlohmann::ordered_json a;
        a["type"] = type_name(v.type());
        switch (v.type()) {
            case Type::Int:
                a["value"] = v.as_int();
                break;
            case Type::Float:
                a["value"] = v.as_float();
                break;
            case Type::Boolean:
                a["value"] = v.as_bool();
                break;
            case Type::String:
                a["value"] = v.as_string();
                break;
            case Type::Object:
                if (v.as_object())
                    a["value"] = v.as_object()->class_name();
                else
                    a["value"] = nullptr;
                break;
            case Type::Void:
                a["value"] = nullptr;
                break;
        }
        out.push_back(std::move(a));
    }
    return out;
}

void trace(std::string_view op, std::string_view cls, std::string_view method, const Args& args) {
    // Tested first so that no JSON is built for the arguments while tracing is off.
    if (!engine::Trace::enabled()) return;
    nlohmann::ordered_json f;
    f["op"] = op;
    f["class"] = cls;
    f["method"] = method;
    f["args"] = trace_args(args);
    engine::Trace::emit("java", f);
}

}  // namespace

// ---- ClassDef -------------------------------------------------------------------------------------------

ClassDef& ClassDef::constructor(std::vector<Type> params, Make make) {
    // Duplicates are accepted, but look-ups scan from the front, so the first of two equal
    // parameter lists wins.
    constructors_.push_back({std::move(params), std::move(make)});
    return *this;
}
ClassDef& ClassDef::method(std::string name, std::vector<Type> params, Type result, Body body) {
    // Instance and static methods share one struct; the empty last entry is the static body, which
    // static_method fills instead of the instance one.
    methods_.push_back({std::move(name), std::move(params), result, std::move(body), {}});
    return *this;
}
ClassDef& ClassDef::static_method(std::string name, std::vector<Type> params, Type result, StaticBody body) {
    static_methods_.push_back({std::move(name), std::move(params), result, {}, std::move(body)});
    return *this;
}
ClassDef& ClassDef::static_field(std::string name, Type type, Getter get) {
    fields_.push_back({std::move(name), type, std::move(get)});
    return *this;
}
ClassDef& ClassDef::interface_method(std::string name, std::vector<Type> params) {
    // Kept in the same list as ordinary methods, with both bodies empty. The entry serves to check
    // names and arguments, and its Void result is a placeholder that deliver doesn't consult.
    methods_.push_back({std::move(name), std::move(params), Type::Void, {}, {}});
    return *this;
}

// The result refers into the vector, so registering another constructor may invalidate it.
const ClassDef::Constructor& ClassDef::find_constructor(const Args& args) const {
    if (interface_) throw JavaException("java.lang.InstantiationException: " + name_ + " is an interface");
    for (const auto& c : constructors_)
        if (matches(c.params, args)) return c;
    throw JavaException("java.lang.NoSuchMethodError: no constructor " + name_ + signature_text(args));
}

namespace {
// Name and parameters must both match; a known name with wrong arguments fails just like an
// unknown one. The `what` text only changes the wording of the error.
const ClassDef::Method& find_in(const std::vector<ClassDef::Method>& list, const std::string& cls,
                                std::string_view name, const Args& args, const char* what) {
    for (const auto& m : list)
        if (m.name == name && matches(m.params, args)) return m;
    throw JavaException(std::string("java.lang.NoSuchMethodError: no ") + what + " " + cls + "." +
                        std::string(name) + signature_text(args));
}
}  // namespace

const ClassDef::Method& ClassDef::find_method(std::string_view name, const Args& args) const {
    return find_in(methods_, name_, name, args, "method");
}
const ClassDef::Method& ClassDef::find_static_method(std::string_view name, const Args& args) const {
    return find_in(static_methods_, name_, name, args, "static method");
}
const ClassDef::Method& ClassDef::find_interface_method(std::string_view name, const Args& args) const {
    return find_in(methods_, name_, name, args, "interface method");
}
const ClassDef::Field& ClassDef::find_field(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return f;
    throw JavaException("java.lang.NoSuchFieldError: no static field " + name_ + "." + std::string(name));
}

// ---- Classes --------------------------------------------------------------------------------------------

namespace {
struct Registry {
    // Guards the map only. References to a ClassDef are used after the lock is released, so a
    // class must be fully described before other threads use it.
    std::shared_mutex mutex;
    // Stable addresses: objects keep a pointer to their class, so a redefinition replaces the contents.
    std::map<std::string, std::unique_ptr<ClassDef>, std::less<>> classes;
};
// Built on first use, so classes can be defined from static initialisers whatever their order.
Registry& registry() {
    static Registry r;
    return r;
}

ClassDef& define_impl(std::string name, bool is_interface) {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    auto it = r.classes.find(name);
    if (it == r.classes.end()) {
        auto def = std::make_unique<ClassDef>(name, is_interface);
        // Taken before the owner is moved into the map; the ClassDef itself stays at the same heap
        // address.
        ClassDef& ref = *def;
        r.classes.emplace(std::move(name), std::move(def));
        return ref;
    }
    *it->second = ClassDef(name, is_interface);
    // The assignment above emptied the old definition, so its constructors, methods and fields
    // have to be registered again.
    return *it->second;
}
}  // namespace

ClassDef& Classes::define(std::string name) {
    return define_impl(std::move(name), false);
}
ClassDef& Classes::define_interface(std::string name) {
    return define_impl(std::move(name), true);
}

// The lock ends on return, but the pointer stays good until clear(), as redefinition keeps the
// address.
const ClassDef* Classes::find(std::string_view name) {
    Registry& r = registry();
    std::shared_lock lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second.get();
}

const ClassDef& Classes::get(std::string_view name) {
    if (const ClassDef* c = find(name)) return *c;
    throw JavaException("java.lang.ClassNotFoundException: " + std::string(name));
}

// Destroys the definitions, so registry objects made earlier must not be used afterwards: their
// class pointer doesn't own its target.
void Classes::clear() {
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    r.classes.clear();
}

// ---- Object ---------------------------------------------------------------------------------------------

struct Object::Private {};

// The constructor is public for std::make_shared, but Private is only declared in the header, so
// code without its definition can't build the tag.
Object::Object(const Private&, const ClassDef* cls, std::shared_ptr<Instance> instance, bool is_proxy)
    : class_(cls), instance_(std::move(instance)), is_proxy_(is_proxy) {}

ObjectRef Object::from_java(const ClassDef* cls, std::shared_ptr<void> java_ref, bool is_proxy) {
    auto o = std::make_shared<Object>(Private{}, cls, nullptr, is_proxy);
    // A non-empty reference here is what makes call() go to the JVM.
    o->java_ref_ = std::move(java_ref);
    return o;
}

ObjectRef Object::create(std::string_view class_name, Args args) {
    // Traced before any look-up, so a creation that fails is still recorded.
    trace("new", class_name, "<init>", args);
    if (over_jvm()) return jvm::create(class_name, args);
    const ClassDef& cls = Classes::get(class_name);
    const auto& ctor = cls.find_constructor(args);
    // An empty maker yields an object without an instance, and calling a method on it throws
    // NullPointerException.
    auto instance = ctor.make ? ctor.make(args) : nullptr;
    return std::make_shared<Object>(Private{}, &cls, std::move(instance), false);
}

ObjectRef Object::wrap(std::string_view class_name, std::shared_ptr<Instance> instance) {
    return std::make_shared<Object>(Private{}, &Classes::get(class_name), std::move(instance), false);
}

Value Object::call(std::string_view method, Args args) {
    trace("call", class_name(), method, args);
    // Tested before java_ref_, because a proxy may carry a Java reference as well and must still
    // be answered by its C++ side. Such a call leaves two trace entries, "call" and then
    // "proxy-call".
    if (is_proxy_) {
        // C++ calling its own proxy through Java: it answers at once, as a Java call on the same thread
        // would.
        return Proxy::deliver(shared_from_this(), std::string(method), args);
    }
    if (java_ref_) return jvm::call(*this, method, args);
    // The look-up precedes the instance check, so an unknown method on an empty object reports
    // NoSuchMethodError.
    const auto& m = class_->find_method(method, args);
    if (!instance_) throw JavaException("java.lang.NullPointerException: " + class_name());
    return m.body(*instance_, args);
}

ObjectRef host_object(std::string_view class_name, std::shared_ptr<Instance> instance) {
    return std::make_shared<Object>(Object::Private{}, &Classes::get(class_name), std::move(instance), false);
}

Value call_static(std::string_view class_name, std::string_view method, Args args) {
    trace("static", class_name, method, args);
    if (over_jvm()) return jvm::call_static(class_name, method, args);
    const ClassDef& cls = Classes::get(class_name);
    return cls.find_static_method(method, args).static_body(args);
}

Value get_static(std::string_view class_name, std::string_view field) {
    trace("field", class_name, field, {});
    if (over_jvm()) return jvm::get_static(class_name, field);
    const ClassDef& cls = Classes::get(class_name);
    // The getter runs on each read, so the field can change between reads.
    return cls.find_field(field).get();
}

// ---- Proxy ----------------------------------------------------------------------------------------------

Proxy::Proxy(std::string_view interface_name) {
    if (over_jvm()) {
        object_ = jvm::make_proxy(interface_name);
        object_->proxy_ = this;
        return;
    }
    const ClassDef& cls = Classes::get(interface_name);
    if (!cls.is_interface())
        throw JavaException("java.lang.IllegalArgumentException: " + cls.name() + " is not an interface");
    object_ = std::make_shared<Object>(Object::Private{}, &cls, nullptr, true);
    object_->proxy_ = this;
}

Proxy::~Proxy() {
    // Other holders may keep the Object alive longer than the proxy. Clearing the pointer makes
    // queued calls drop and direct ones throw instead of reaching a destroyed object.
    object_->proxy_ = nullptr;
}

void Proxy::post(const ObjectRef& target, std::string method, Args args) {
    // Checked in the posting thread, so the exception reaches the caller and not the frame loop.
    if (!target || !target->is_proxy())
        throw JavaException("java.lang.IllegalArgumentException: not a proxy");
    // A Java proxy was checked against its interface by Java itself.
    if (!target->java_ref()) target->class_def().find_interface_method(method, args);
    // The task owns copies of the target reference, name and arguments, so they last until it
    // runs.
    engine::MainThread::post([target, method = std::move(method), args = std::move(args)] {
        // Looked at when the task runs, because the proxy may be destroyed between posting and
        // that moment; deliver would throw for it.
        if (!target->proxy_) return;
        deliver(target, method, args);
    });
}

Value Proxy::deliver(const ObjectRef& target, const std::string& method, const Args& args) {
    if (!target || !target->is_proxy())
        throw JavaException("java.lang.IllegalArgumentException: not a proxy");
    if (!target->java_ref()) target->class_def().find_interface_method(method, args);
    // The receivers log, start routines and may end the app: they run on the main thread only.
    if (!engine::MainThread::is_main_thread()) {
        engine::Log::error("a Java proxy was called off the main thread: " + target->class_name() + "." +
                           method);
        // Ends the process instead of throwing, so no caller can catch the error and carry on.
        std::abort();
    }
    trace("proxy-call", target->class_name(), method, args);
    // Comes after the trace, so a direct call to a vanished proxy is still recorded.
    if (!target->proxy_) throw JavaException("java.lang.IllegalStateException: the proxy is gone");
    return target->proxy_->invoke(method, args);
}

}  // namespace sdk::java
