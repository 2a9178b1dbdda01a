// SPDX-License-Identifier: MIT
// The Java bridge: what C++ code sees of the Java side of an Android app, over a registry of host-side Java
// classes (C++ classes registered under their Java class name, with their constructors, methods and static
// fields and the argument signatures of each).
//
//   auto activity = sdk::java::get_static(sdk::java::player_class, "currentActivity").as_object();
//   auto support = sdk::java::Object::create("com.qiroplugin.support.Support", {activity, proxy.object()});
//   support->call("ToastShow", {int32_t{0}, "hello"});
//   int32_t h = support->call("GetBannerHeight").as_int();
//
// C++ objects that Java code calls back derive from Proxy and receive the calls by method name. Answers from
// the Java side (Proxy::post) may come from any thread; they are queued to the frame loop and reach the proxy
// on the main thread.
//
// Two backends stand behind the same calls: the model (the registry below; no JVM needed) and a real JVM
// reached through JNI (sdk/java/jvm.hpp), chosen once at start-up with set_backend().
//
// A call to a missing class, method or field, or with the wrong number or types of arguments, throws
// JavaException. Every crossing is written to the trace as kind `java`: op (new, call, static, field,
// proxy-call), class, method, args [{type, value}].
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace sdk::java {

// The engine's Java player class; its static field "currentActivity" is the running activity.
inline constexpr std::string_view player_class = "com.mobgates.engine.GamePlayer";
inline constexpr std::string_view activity_class = "android.app.Activity";

class JavaException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Backend : uint8_t { Model, Jvm };
// Before the first crossing; Jvm needs a build with a JDK (jvm::available()).
void set_backend(Backend b);
Backend backend();

enum class Type : uint8_t { Void, Int, Float, Boolean, String, Object };
// Java's own spelling: "void", "int", "float", "boolean", "String", "Object".
const char* type_name(Type t);

class Object;
using ObjectRef = std::shared_ptr<Object>;

// One value crossing the bridge. A default Value is void (no result) or a null object.
class Value {
  public:
    Value() = default;
    Value(int32_t v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(bool v) : v_(v) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(ObjectRef v) : v_(std::move(v)) {}
    Value(std::nullptr_t) : v_(ObjectRef{}) {}
    // Java has no implicit narrowing here: say float or int32_t.
    Value(double) = delete;
    Value(int64_t) = delete;

    Type type() const;
    bool is_void() const { return v_.index() == 0; }
    // Each throws JavaException when the value has another type.
    int32_t as_int() const;
    float as_float() const;
    bool as_bool() const;
    const std::string& as_string() const;
    const ObjectRef& as_object() const;  // null for a null object

  private:
    std::variant<std::monostate, int32_t, float, bool, std::string, ObjectRef> v_;
};
using Args = std::vector<Value>;
// The argument types as an error names a missing method: "(int, String)".
std::string signature_text(const Args& args);

// ---- Host side: the Java classes, written in C++ --------------------------------------------------------

// The state of one Java object of a host-side class.
class Instance {
  public:
    virtual ~Instance() = default;
};

class ClassDef {
  public:
    using Make = std::function<std::shared_ptr<Instance>(const Args&)>;
    using Body = std::function<Value(Instance& self, const Args&)>;
    using StaticBody = std::function<Value(const Args&)>;
    using Getter = std::function<Value()>;

    struct Constructor {
        std::vector<Type> params;
        Make make;
    };
    struct Method {
        std::string name;
        std::vector<Type> params;
        Type result = Type::Void;
        Body body;               // instance methods
        StaticBody static_body;  // static methods
    };
    struct Field {
        std::string name;
        Type type = Type::Object;
        Getter get;
    };

    explicit ClassDef(std::string name, bool is_interface = false)
        : name_(std::move(name)), interface_(is_interface) {}
    const std::string& name() const { return name_; }
    bool is_interface() const { return interface_; }

    // Overloads are told apart by their parameter lists.
    ClassDef& constructor(std::vector<Type> params, Make make);
    ClassDef& method(std::string name, std::vector<Type> params, Type result, Body body);
    ClassDef& static_method(std::string name, std::vector<Type> params, Type result, StaticBody body);
    ClassDef& static_field(std::string name, Type type, Getter get);
    // Interfaces: the methods a proxy of this interface may be called with (no body; the proxy answers).
    ClassDef& interface_method(std::string name, std::vector<Type> params);

    // Typed forms: parameter types are taken from the C++ signature (int32_t, float, bool, std::string,
    // ObjectRef; results also void).
    //   def.constructor_of<Support, ObjectRef, ObjectRef>();
    //   def.method_of<&Support::ToastShow>("ToastShow");
    template <class T, class... P>
    ClassDef& constructor_of();
    template <auto Mem>
    ClassDef& method_of(std::string name);

    // Lookups; each throws JavaException naming the class, the member and the argument types.
    const Constructor& find_constructor(const Args& args) const;
    const Method& find_method(std::string_view name, const Args& args) const;
    const Method& find_static_method(std::string_view name, const Args& args) const;
    const Method& find_interface_method(std::string_view name, const Args& args) const;
    const Field& find_field(std::string_view name) const;

  private:
    std::string name_;
    bool interface_;
    std::vector<Constructor> constructors_;
    std::vector<Method> methods_, static_methods_;
    std::vector<Field> fields_;
};

// The registry of host-side classes. Defining a name again replaces the class.
class Classes {
  public:
    static ClassDef& define(std::string name);
    static ClassDef& define_interface(std::string name);
    static const ClassDef* find(std::string_view name);  // nullptr when missing
    static const ClassDef& get(std::string_view name);   // throws JavaException when missing
    static void clear();                                 // tests
};

// ---- C++ side -------------------------------------------------------------------------------------------

class Proxy;

// A Java object seen from C++: an instance of a host-side class, or the Java face of a C++ proxy.
class Object : public std::enable_shared_from_this<Object> {
  public:
    // new ClassName(args...)
    static ObjectRef create(std::string_view class_name, Args args = {});
    // An object that host-side Java code makes of its own (a factory method's result): not a crossing, so
    // not traced.
    static ObjectRef wrap(std::string_view class_name, std::shared_ptr<Instance> instance);

    // An instance method; the result is void when the method returns nothing.
    Value call(std::string_view method, Args args = {});

    const std::string& class_name() const { return class_->name(); }
    const ClassDef& class_def() const { return *class_; }
    Instance* instance() const { return instance_.get(); }
    template <class T>
    T* instance_as() const {
        return dynamic_cast<T*>(instance_.get());
    }
    bool is_proxy() const { return is_proxy_; }
    // Over a JVM: the Java object (a JNI global reference, released with the last ObjectRef); else empty.
    const std::shared_ptr<void>& java_ref() const { return java_ref_; }

    // For the JVM backend: the C++ face of a Java object; `cls` names its class (or interface, for a proxy).
    static ObjectRef from_java(const ClassDef* cls, std::shared_ptr<void> java_ref, bool is_proxy);

    // Implementation detail; use create() or Proxy.
    struct Private;
    Object(const Private&, const ClassDef* cls, std::shared_ptr<Instance> instance, bool is_proxy);

  private:
    friend class Proxy;
    const ClassDef* class_;
    std::shared_ptr<Instance> instance_;
    std::shared_ptr<void> java_ref_;
    bool is_proxy_;
    Proxy* proxy_ = nullptr;  // main thread only; cleared when the proxy goes away
};

// For host-side code: an object that the Java side makes for itself (the running activity, an SDK object a
// static call hands back). It is no crossing of the bridge, so nothing is traced.
ObjectRef host_object(std::string_view class_name, std::shared_ptr<Instance> instance);

// ClassName.method(args...)
Value call_static(std::string_view class_name, std::string_view method, Args args = {});
// ClassName.field
Value get_static(std::string_view class_name, std::string_view field);

// A C++ object that implements a Java interface. Java code holds its object() and calls it by method name.
class Proxy {
  public:
    // Throws JavaException when the interface is not registered.
    explicit Proxy(std::string_view interface_name);
    virtual ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    const std::string& interface_name() const { return object_->class_name(); }
    // The Java face of this proxy, for passing as an argument.
    const ObjectRef& object() const { return object_; }

    // Receives a call from the Java side, on the main thread.
    virtual Value invoke(const std::string& method, const Args& args) = 0;

    // The Java side calls a proxy (any thread). The method and arguments are checked against the interface at
    // once (JavaException); the call itself is queued to the frame loop and reaches the proxy on the main
    // thread, traced as `proxy-call`. A call for a proxy that is gone by then is dropped.
    static void post(const ObjectRef& target, std::string method, Args args = {});
    // The same, in the calling thread (for Java code that already runs on the main thread, and tests).
    static Value deliver(const ObjectRef& target, const std::string& method, const Args& args);

  private:
    ObjectRef object_;
};

// ---- The typed helpers ------------------------------------------------------------------------------------

namespace detail {
template <class T>
struct TypeOf;
template <>
struct TypeOf<void> {
    static constexpr Type value = Type::Void;
};
template <>
struct TypeOf<int32_t> {
    static constexpr Type value = Type::Int;
    static int32_t get(const Value& v) { return v.as_int(); }
};
template <>
struct TypeOf<float> {
    static constexpr Type value = Type::Float;
    static float get(const Value& v) { return v.as_float(); }
};
template <>
struct TypeOf<bool> {
    static constexpr Type value = Type::Boolean;
    static bool get(const Value& v) { return v.as_bool(); }
};
template <>
struct TypeOf<std::string> {
    static constexpr Type value = Type::String;
    static const std::string& get(const Value& v) { return v.as_string(); }
};
template <>
struct TypeOf<ObjectRef> {
    static constexpr Type value = Type::Object;
    static const ObjectRef& get(const Value& v) { return v.as_object(); }
};
template <class T>
using Plain = std::remove_cvref_t<T>;

template <class M>
struct MemberTraits;
template <class C, class R, class... P>
struct MemberTraits<R (C::*)(P...) const> : MemberTraits<R (C::*)(P...)> {};
template <class C, class R, class... P>
struct MemberTraits<R (C::*)(P...)> {
    using Class = C;
    using Result = R;
    static constexpr std::size_t arity = sizeof...(P);
    static std::vector<Type> params() { return {TypeOf<Plain<P>>::value...}; }
    template <auto Mem, std::size_t... I>
    static Value invoke(C& self, const Args& a, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (self.*Mem)(TypeOf<Plain<P>>::get(a[I])...);
            return {};
        } else {
            return Value((self.*Mem)(TypeOf<Plain<P>>::get(a[I])...));
        }
    }
};
}  // namespace detail

template <class T, class... P>
ClassDef& ClassDef::constructor_of() {
    return constructor({detail::TypeOf<P>::value...}, [](const Args& a) -> std::shared_ptr<Instance> {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return std::make_shared<T>(detail::TypeOf<P>::get(a[I])...);
        }
        (std::index_sequence_for<P...>{});
    });
}

template <auto Mem>
ClassDef& ClassDef::method_of(std::string name) {
    using Tr = detail::MemberTraits<decltype(Mem)>;
    using C = typename Tr::Class;
    return method(std::move(name), Tr::params(), detail::TypeOf<typename Tr::Result>::value,
                  [](Instance& self, const Args& a) -> Value {
                      auto& me = dynamic_cast<C&>(self);
                      return Tr::template invoke<Mem>(me, a, std::make_index_sequence<Tr::arity>{});
                  });
}

}  // namespace sdk::java
